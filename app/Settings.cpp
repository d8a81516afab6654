/*
 * Names the two settings files in the configuration folder and picks the catalogue to open at
 * start. ChooseDatabase first settles on the last database or the default, then lets a first
 * argument that passes its checks replace that name; otherwise the earlier choice stands and a
 * refusal text goes with it.
 */
#include "app/Settings.h"

#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace tcr {

std::string SettingsFileName()
{
    return ConfigFolder() + "tcr95.ini";
}

std::string KaraokeFileName()
{
    return ConfigFolder() + "karaoke.ini";
}

bool StorableName(const std::string& name)
{
    return name.find_first_of("\r\n") == std::string::npos;
}

namespace {
// Not there yet (a new catalogue), or a regular file, also through links.
bool UsableLastDatabase(const std::string& name)
{
    if (name.empty() || name[0] != PathDelim || !StorableName(name))
        return false;
    struct stat st;
    // Only ENOENT counts as not there yet; other failures, such as a folder that may not be
    // searched, make the name unusable.
    if (::stat(name.c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}
} // namespace

TDatabaseChoice ChooseDatabase(const std::string& lastDatabase, const std::string& defaultName,
                               const std::vector<std::string>& args, const std::string& currentDir)
{
    TDatabaseChoice choice;
    choice.name = UsableLastDatabase(lastDatabase) ? lastDatabase : defaultName;
    if (args.empty())
        return choice;
    const std::string& arg = args.front();
    std::filesystem::path p(arg);
    if (p.is_relative())
        p = std::filesystem::path(currentDir) / p;
    // "../b.dat" started from "/home/u" becomes "/home/b.dat". This works on the text alone,
    // without resolving links.
    const std::string name = p.lexically_normal().string();
    std::string why;
    struct stat st;
    // The first check that fails gives the reason, so the disk is asked only about a storable
    // ".dat" name.
    if (!StorableName(arg))
        why = "its name holds a line break";
    else if (!SameText(ExtractFileExt(arg), ".dat"))
        why = "it is not a \".dat\" file";
    else if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        why = "there is no such file";
    if (!why.empty()) {
        choice.refusal = "The database " + arg + " cannot be opened: " + why + ".\rThe last database is opened instead.";
        return choice;
    }
    choice.name = name;
    return choice;
}

} // namespace tcr
