/*
 * Creates, tracks and destroys the objects the library keeps while loaded. createGlobals() fills
 * each slot from its hook, so hooks must be set first, and it is called again after
 * ensureQApplication() to fill the window slots. destroyGlobals() empties the slots and sets
 * m_released, which blocks further creation.
 */
#include "plugin/application.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>

#include "core/guard.h"

namespace quira {
namespace {

LibraryApplication* g_instance = nullptr;

// QApplication keeps argc and argv for its whole life: they live as long as the library.
int g_argc = 1;
char g_argv0[256] = "quira";
char* g_argv[] = {g_argv0, nullptr};

}  // namespace

LibraryApplication::LibraryApplication() { g_instance = this; }

LibraryApplication::~LibraryApplication()
{
    // A window already deleted elsewhere has left a null QPointer here, and deleting null does
    // nothing.
    if (QCoreApplication::instance())
        for (const QPointer<QWidget>& window : m_windows)
            delete window.data();
    m_windows.clear();
    destroyGlobals();
    if (m_ownApp) {
        delete m_ownApp;
        m_ownApp = nullptr;
    }
    if (g_instance == this)
        g_instance = nullptr;
}

LibraryApplication* LibraryApplication::instance() { return g_instance; }

void LibraryApplication::setGlobalHook(GlobalSlot slot, GlobalHook hook)
{
    m_slots[size_t(slot)].hook = std::move(hook);
}

void LibraryApplication::createGlobals()
{
    if (m_released)
        return;
    const bool haveApp = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    for (Slot& slot : m_slots) {
        // With the plug-in's hooks and no QApplication, the first call makes only the data module;
        // a later one adds the five windows, so m_creationOrder starts with DataModule_Library.
        if (slot.object || !slot.hook.create || (slot.hook.isWindow && !haveApp))
            continue;
        // If this throws, the slot stays empty and the next call tries it again.
        slot.object = slot.hook.create();
        m_creationOrder.push_back(slot.hook.name);
    }
}

void LibraryApplication::destroyGlobals()
{
    // Widgets can only go while an application object exists; without one (the host
    // deleted its own first) they are left to the process.
    const bool haveApp = QCoreApplication::instance() != nullptr;
    m_released = true;
    for (Slot& slot : m_slots) {
        if (!slot.object)
            continue;
        QObject* object = slot.object;
        // Slot and global pointer are cleared before the delete, so code run by the destructor
        // cannot reach a half-destroyed object through them.
        slot.object = nullptr;
        if (slot.hook.forget)
            slot.hook.forget();
        if (haveApp || !slot.hook.isWindow)
            delete object;
    }
}

QObject* LibraryApplication::global(GlobalSlot slot) const { return m_slots[size_t(slot)].object; }

bool LibraryApplication::ensureQApplication()
{
    if (QCoreApplication::instance())
        return false;
    const QByteArray program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().toLocal8Bit();
    // qstrncpy cuts a path longer than 255 bytes and still ends it with a zero.
    if (!program.isEmpty())
        qstrncpy(g_argv0, program.constData(), sizeof g_argv0);
    g_argc = 1;
    m_ownApp = new QApplication(g_argc, g_argv);
    // The hidden application window: closing the library's last window ends nothing.
    QApplication::setQuitOnLastWindowClosed(false);
    flushPendingFailures();
    return true;
}

void LibraryApplication::adoptWindow(QWidget* window)
{
    // Dropping the entries of deleted windows keeps the list from growing with each window opened.
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                   [](const QPointer<QWidget>& w) { return w.isNull(); }),
                    m_windows.end());
    m_windows.emplace_back(window);
}

std::vector<QWidget*> LibraryApplication::windows() const
{
    std::vector<QWidget*> alive;
    for (const QPointer<QWidget>& window : m_windows)
        if (window)
            alive.push_back(window.data());
    return alive;
}

}  // namespace quira
