#pragma once
// TDataModule_Library: the library's one non-visual container.
//
//   Database1               db::Database "Data_Base": every query of the library runs on it.
//                           DBSync lets it adopt the host's connection; open() (a connection
//                           of its own from the parameter list) runs Database1AfterConnect.
//   siLangDispatcher_Main   the interface language (1 Portuguese, 2 Spanish, 3 English);
//                           installed as the process-wide dispatcher while the module lives,
//                           so windows created later start in its active language.
//   cxLocalizer             texts of the grid and dialog widgets from the optional file
//                           "traducaodevexpress.ini" beside the host's executable.
//
// Created once at load (the create handler runs in the constructor), destroyed by LibExit;
// destroying it gives an adopted handle up without closing the host's connection.
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/language.h"
#include "data/widget_localizer.h"
#include "db/database.h"

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    db::Database Database1;
    quira::LanguageDispatcher siLangDispatcher_Main;
    quira::WidgetLocalizer cxLocalizer;

    // Session commands after Database1 connects by itself: role check and SET ROLE
    // quira_user, the national-language procedure, the default company. A failure makes
    // the connection attempt fail.
    void Database1AfterConnect(db::Database& sender);
    // Loads the translation file when there is one; a file that cannot be read is reported
    // through the application's exception handling and leaves the localizer inactive.
    void DataModuleCreate(QObject* sender);
    // Makes `codigo_empresa` the session's current company; server errors reach the caller.
    void SetEmpresa(double codigo_empresa);

    // The design-time parameter list of Database1 (the login entries ship empty).
    static QStringList designTimeParams();
    // Where DataModuleCreate looks for the translation file: the host executable's folder.
    static QString translationFilePath();
};
