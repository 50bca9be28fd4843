#pragma once
// The plug-in as a host sees it: dlopen, three functions, dlclose.
//
// The exports report failures as C++ exceptions derived from std::exception; a host
// catches them around each call.
#include <QString>

namespace host {

class Plugin {
public:
    using DBSyncFn = void (*)(void*, void*, void*);
    using OpenWindowFn = void (*)(void*, unsigned char);
    using LibExitFn = void (*)();

    // dlopen(path, RTLD_NOW | RTLD_LOCAL) and the three symbols; throws std::runtime_error
    // with dlerror()'s text.
    explicit Plugin(const QString& path);
    ~Plugin();  // unload() when still loaded
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    void DBSync(void* connection) { m_dbSync(nullptr, connection, nullptr); }
    void openStatementWindow(bool modal) { m_openWindow(nullptr, modal ? 1 : 0); }
    void LibExit() { m_libExit(); }
    // dlclose; throws std::runtime_error when the loader refuses.
    void unload();
    bool loaded() const { return m_handle != nullptr; }

    // True while the library at `path` is mapped in the process.
    static bool isMapped(const QString& path);

private:
    void* m_handle = nullptr;
    DBSyncFn m_dbSync = nullptr;
    OpenWindowFn m_openWindow = nullptr;
    LibExitFn m_libExit = nullptr;
};

}  // namespace host
