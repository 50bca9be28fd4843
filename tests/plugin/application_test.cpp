// The library's application object: globals in order, owned windows, the host's application.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "plugin/application.h"

namespace {

using quira::GlobalSlot;

struct Recorder {
    std::vector<std::string> events;
    // Stands for the global pointers of a real library: filled on creation, set back to none by
    // the hook's last function, and indexed by slot number.
    QObject* pointers[quira::GlobalSlotCount] = {};
};

// The returned functions keep a reference to the recorder, so it must outlive the application
// object; the tests declare it first for that reason.
quira::GlobalHook hookFor(Recorder& r, GlobalSlot slot, const char* name, bool window)
{
    const int i = int(slot);
    return {name, window,
            [&r, i, name, window]() -> QObject* {
                // The cast gives both branches the same type, QObject*, which the conditional
                // needs.
                QObject* object = window ? static_cast<QObject*>(new QWidget) : new QObject;
                r.pointers[i] = object;
                r.events.push_back(std::string("create ") + name);
                // This runs whenever the object dies, whoever deletes it. If its pointer were
                // still set, the event would get an extra ending and no longer match the expected
                // list.
                QObject::connect(object, &QObject::destroyed, [&r, i, name] {
                    // The pointer is already none when its object goes.
                    r.events.push_back(std::string("destroy ") + name + (r.pointers[i] ? " (pointer set)" : ""));
                });
                return object;
            },
            [&r, i] { r.pointers[i] = nullptr; }};
}

void hookAll(quira::LibraryApplication& app, Recorder& r)
{
    // Hooked out of order on purpose: the slots decide the order.
    app.setGlobalHook(GlobalSlot::DataModule, hookFor(r, GlobalSlot::DataModule, "DataModule_Library", false));
    app.setGlobalHook(GlobalSlot::Erro, hookFor(r, GlobalSlot::Erro, "F_Erro", true));
    app.setGlobalHook(GlobalSlot::PesquisaGlobal, hookFor(r, GlobalSlot::PesquisaGlobal, "F_PesquisaGlobal", true));
    app.setGlobalHook(GlobalSlot::PesquisaGlobal5Report,
                      hookFor(r, GlobalSlot::PesquisaGlobal5Report, "F_PesquisaGlobal5Report", true));
}

TEST(LibraryApplication, CreatesAndDestroysTheGlobalsInSlotOrder)
{
    Recorder r;
    {
        quira::LibraryApplication app;
        EXPECT_EQ(quira::LibraryApplication::instance(), &app);
        hookAll(app, r);
        app.createGlobals();
        app.createGlobals();  // adds nothing the second time
        EXPECT_EQ(r.events, (std::vector<std::string>{"create F_PesquisaGlobal", "create F_PesquisaGlobal5Report",
                                                      "create F_Erro", "create DataModule_Library"}));
        EXPECT_EQ(app.global(GlobalSlot::Erro), r.pointers[int(GlobalSlot::Erro)]);
        // A slot without a hook stays empty and gives a null pointer.
        EXPECT_EQ(app.global(GlobalSlot::PesquisaGlobal2), nullptr);
        r.events.clear();
        app.destroyGlobals();
        // The globals go in the same slot order in which they were made, not in reverse.
        EXPECT_EQ(r.events, (std::vector<std::string>{"destroy F_PesquisaGlobal", "destroy F_PesquisaGlobal5Report",
                                                      "destroy F_Erro", "destroy DataModule_Library"}));
        for (QObject* p : r.pointers)
            EXPECT_EQ(p, nullptr);
        // From here on only the application's destructor could add an event, and after an explicit
        // destroyGlobals() it has nothing left to destroy.
        r.events.clear();
    }
    EXPECT_TRUE(r.events.empty()) << "nothing destroyed twice";
    EXPECT_EQ(quira::LibraryApplication::instance(), nullptr);
}

TEST(LibraryApplication, NothingIsMadeAgainAfterTheGlobalsWereDestroyed)
{
    Recorder r;
    quira::LibraryApplication app;
    hookAll(app, r);
    app.createGlobals();
    app.destroyGlobals();
    r.events.clear();
    // destroyGlobals() is final: the hooks are still set, yet a later call makes nothing and the
    // slots stay empty.
    app.createGlobals();
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(app.global(GlobalSlot::DataModule), nullptr);
}

TEST(LibraryApplication, OwnsItsWindowsUntilItGoesButNeverTheHostsApplication)
{
    QApplication* hostApp = qApp;
    // A QPointer becomes null when its widget is deleted, so these two can be asked about windows
    // that are already gone.
    QPointer<QWidget> kept, closedEarly;
    {
        quira::LibraryApplication app;
        // False means that no application had to be made. The object then does not own the
        // existing one and must leave it alone when it goes, as the last check confirms.
        EXPECT_FALSE(app.ensureQApplication()) << "the host's application is reused";
        EXPECT_FALSE(app.ownsQApplication());
        kept = new QWidget;
        closedEarly = new QWidget;
        app.adoptWindow(kept);
        app.adoptWindow(closedEarly);
        kept->show();
        kept->close();  // closing hides; the window stays
        // A window deleted by someone else drops out of the list, so the destructor does not
        // delete it a second time.
        delete closedEarly.data();
        EXPECT_EQ(app.windows(), std::vector<QWidget*>{kept.data()});
        EXPECT_FALSE(kept.isNull());
    }
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(qApp, hostApp);
}

TEST(LibraryApplication, GlobalsLeftAtTheEndGoWithTheApplicationObject)
{
    Recorder r;
    {
        quira::LibraryApplication app;
        hookAll(app, r);
        app.createGlobals();
        r.events.clear();
    }
    EXPECT_EQ(r.events.size(), 4u);
    // Without a call to destroyGlobals() the destructor removes all four hooked globals itself,
    // again beginning with the lowest slot.
    EXPECT_EQ(r.events.front(), "destroy F_PesquisaGlobal");
}

}  // namespace
