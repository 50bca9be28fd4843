#pragma once
// A scratch database adopted by "Data_Base" as DBSync leaves it, with the accounting
// package's two calls logged, and the dialog hook recording every box and modal window.
#include <QLocale>
#include <QString>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "db/database.h"
#include "forms/base/dialogs.h"
#include "scratch_database.h"

class ErrorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // Both calls leave a line in a log; the clearing function deliberately deletes
        // nothing, so an empty table proves the client's own DELETE ran as well.
        host.exec(R"SQL(
            CREATE TABLE public.chamadas (n serial, funcao text);
            CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia()
            RETURNS bigint LANGUAGE plpgsql AS $$
            BEGIN
              INSERT INTO public.chamadas (funcao) VALUES ('grava');
              RETURN (SELECT count(*) FROM quira_fis.inconsistencia_contabilizacao);
            END $$;
            CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia()
            RETURNS bigint LANGUAGE plpgsql AS $$
            BEGIN
              INSERT INTO public.chamadas (funcao) VALUES ('zera');
              RETURN 0;
            END $$;
        )SQL");
        base.adoptHandle(host.conn);
    }

    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The package calls in the order they ran, "grava,zera".
    QString calls() const
    {
        const QString list = host.value("select coalesce(string_agg(funcao, ',' order by n), '') from public.chamadas");
        return list;
    }

    int inconsistencias() const
    {
        return host.value("select count(*) from quira_fis.inconsistencia_contabilizacao").toInt();
    }

    // Records one inconsistency as a posting routine does.
    void record(int empresa, const QString& data, int chave, const QString& especie, const QString& documento,
                const QString& descricao) const
    {
        host.exec(QStringLiteral("select pkg_inconsistencia_contabil.grava_inconsistencia(%1, date '%2', %3, '%4', "
                                 "'%5', '%6')")
                      .arg(empresa)
                      .arg(data)
                      .arg(chave)
                      .arg(especie, documento, QString(descricao).replace("'", "''")));
    }

    testsupport::ScratchDatabase host;
    db::Database base{QStringLiteral("Data_Base")};
};

// Records every box and modal window; `onWindow` may act on a modal window while it is up.
struct DialogRecorder {
    explicit DialogRecorder(std::function<quira::DialogAnswer(const quira::DialogRequest&)> onWindow = {})
        : scope([this, onWindow](const quira::DialogRequest& r) {
              requests.push_back(r);
              if (r.window)
                  windowNames.push_back(r.window->objectName());
              if (onWindow)
                  return onWindow(r);
              return quira::DialogAnswer{};
          })
    {
    }

    int count(quira::DialogKind kind) const
    {
        int n = 0;
        for (const quira::DialogRequest& r : requests)
            n += r.kind == kind;
        return n;
    }

    std::vector<quira::DialogRequest> requests;
    std::vector<QString> windowNames;
    quira::DialogHookScope scope;
};
