#pragma once
// C-library locales for tests that run under a locale the machine may not have generated
// (pt_BR.UTF-8 on a fresh machine).
namespace testsupport {

// Makes `name` ("pt_BR.UTF-8") loadable by setlocale: when the machine lacks it, compiles it
// once with localedef into a private folder under the temporary folder and adds that folder
// to LOCPATH (the machine's own /usr/lib/locale stays reachable). Returns false, with the
// reason on stderr, when that cannot be done (no locale sources installed).
bool ensureLocale(const char* name);

// ensureLocale for the locale the environment asks for (LC_ALL, else LANG); nothing for
// C and POSIX.
void ensureEnvironmentLocale();

}  // namespace testsupport
