#pragma once
// The library's application object: owner of everything the library creates.
//
// It owns
//   - the six global objects (plugin/globals.h), created through hooks in their fixed
//     order and destroyed in the same order by destroyGlobals() (LibExit);
//   - the statement windows the window export creates (adoptWindow), which stay until the
//     application object goes;
//   - the QApplication, when the host had none and the library made it (ensureQApplication).
//
// Widgets cannot exist before a QApplication. createGlobals() therefore creates the
// non-visual globals at once and the windows as soon as a QApplication exists, keeping the
// order among those it creates; it can be called again and only adds what is missing.
//
// The hooks come from the plug-in's start-up code, the one place that knows every module:
//
//   app.setGlobalHook(quira::GlobalSlot::DataModule,
//                     {"DataModule_Library", false,
//                      [] { return DataModule_Library = new TDataModule_Library; },
//                      [] { DataModule_Library = nullptr; }});
//
// Destruction order when the library unloads: statement windows, globals still alive,
// then the library's own QApplication (after every object of the library, before the
// code it points into goes away). A host's QApplication is never deleted.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace quira {

enum class GlobalSlot {
    PesquisaGlobal,
    PesquisaGlobal2,
    PesquisaGlobal5,
    PesquisaGlobal5Report,
    Erro,
    DataModule,
};
inline constexpr int GlobalSlotCount = 6;

struct GlobalHook {
    const char* name = "";
    bool isWindow = false;                // needs a QApplication
    std::function<QObject*()> create;     // makes the object and sets its global pointer
    std::function<void()> forget;         // sets the global pointer to none
};

class LibraryApplication {
public:
    LibraryApplication();
    ~LibraryApplication();
    LibraryApplication(const LibraryApplication&) = delete;
    LibraryApplication& operator=(const LibraryApplication&) = delete;

    // The one live instance, or nullptr.
    static LibraryApplication* instance();

    void setGlobalHook(GlobalSlot slot, GlobalHook hook);
    // Creates, in slot order, every hooked global not made yet; windows only when a
    // QApplication exists. A hook that throws stops the creation; the failure propagates.
    void createGlobals();
    // For each slot in order: forget the pointer, destroy the object. Afterwards
    // createGlobals() makes nothing any more: the library is released.
    void destroyGlobals();
    QObject* global(GlobalSlot slot) const;
    // Names of the globals in the order they were created (for tests and diagnostics).
    const std::vector<const char*>& creationOrder() const { return m_creationOrder; }

    // Makes the hidden application object when the process has none; returns true when
    // this call made it. Shows the failures that waited for it (quira::flushPendingFailures).
    bool ensureQApplication();
    bool ownsQApplication() const { return m_ownApp != nullptr; }

    // Keeps `window` until the application object goes (or the window is deleted earlier).
    void adoptWindow(QWidget* window);
    // Adopted windows still alive.
    std::vector<QWidget*> windows() const;

private:
    struct Slot {
        GlobalHook hook;
        QObject* object = nullptr;
    };
    std::array<Slot, GlobalSlotCount> m_slots;
    std::vector<const char*> m_creationOrder;
    std::vector<QPointer<QWidget>> m_windows;
    QApplication* m_ownApp = nullptr;
    bool m_released = false;
};

}  // namespace quira
