// TIniFile: Windows INI files read whole, written whole and atomically.
#include "platform/core/IniFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Paths.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/StringList.h"
#include "platform/core/Text.h"


namespace tcr {

namespace {
std::string_view TrimView(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}
} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName))
{
    Load();
}

TIniFile::~TIniFile()
{
    if (!modified_)
        return;
    try {
        UpdateFile();
    } catch (...) {
    }
}

void TIniFile::Load()
{
    sections_.clear();
    sections_.push_back(Section{});
    std::string data;
    try {
        if (!ReadWholeFile(fileName_, data))
            return;
    } catch (const EInOutError&) {
        return; // an unreadable file reads as an empty one
    }
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t e = i;
        while (e < data.size() && data[e] != '\r' && data[e] != '\n')
            ++e;
        const std::string_view raw(data.data() + i, e - i);
        if (e < data.size() && data[e] == '\r')
            ++e;
        if (e < data.size() && data[e] == '\n')
            ++e;
        i = e;

        const std::string_view t = TrimView(raw);
        if (!t.empty() && t.front() == '[') {
            const auto close = t.find(']');
            if (close != std::string_view::npos) {
                Section s;
                s.name = std::string(TrimView(t.substr(1, close - 1)));
                s.hasHeader = true;
                sections_.push_back(std::move(s));
                continue;
            }
        }
        Line line;
        line.raw = std::string(raw);
        if (!t.empty() && t.front() != ';') {
            const auto eq = t.find('=');
            if (eq != std::string_view::npos && eq > 0) {
                line.key = std::string(TrimView(t.substr(0, eq)));
                line.value = std::string(TrimView(t.substr(eq + 1)));
            }
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

TIniFile::Section* TIniFile::FindSection(std::string_view name)
{
    for (Section& s : sections_)
        if (s.hasHeader && SameText(s.name, name))
            return &s;
    return nullptr;
}

const TIniFile::Section* TIniFile::FindSection(std::string_view name) const
{
    return const_cast<TIniFile*>(this)->FindSection(name);
}

const TIniFile::Line* TIniFile::FindKey(const Section& s, std::string_view key)
{
    for (const Line& l : s.lines)
        if (!l.key.empty() && SameText(l.key, key))
            return &l;
    return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    const Section* s = FindSection(section);
    if (!s)
        return std::string(def);
    const Line* l = FindKey(*s, TrimView(key));
    return l ? l->value : std::string(def);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    const Section* s = FindSection(section);
    if (!s)
        return def;
    const Line* l = FindKey(*s, TrimView(key));
    if (!l)
        return def;
    return StrToIntDef(l->value, def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string k(TrimView(key));
    if (k.empty())
        return;
    // Line breaks would split the entry; they are written as blanks.
    std::string v(TrimView(value));
    for (char& c : v)
        if (c == '\r' || c == '\n')
            c = ' ';
    Section* s = FindSection(section);
    if (!s) {
        // A blank line between the last section and the new one.
        Section& last = sections_.back();
        if ((last.hasHeader || !last.lines.empty()) &&
            (last.lines.empty() || !TrimView(last.lines.back().raw).empty()))
            last.lines.push_back(Line{});
        Section n;
        n.name = std::string(TrimView(section));
        n.hasHeader = true;
        sections_.push_back(std::move(n));
        s = &sections_.back();
    }
    for (Line& l : s->lines) {
        if (!l.key.empty() && SameText(l.key, k)) {
            if (l.value != v || l.raw != l.key + "=" + v) {
                l.value = v;
                l.raw = l.key + "=" + v;
                modified_ = true;
            }
            return;
        }
    }
    // New keys go behind the last non-blank line of the section.
    std::size_t at = s->lines.size();
    while (at > 0 && TrimView(s->lines[at - 1].raw).empty())
        --at;
    Line l;
    l.key = k;
    l.value = v;
    l.raw = k + "=" + v;
    s->lines.insert(s->lines.begin() + std::ptrdiff_t(at), std::move(l));
    modified_ = true;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::ReadSection(std::string_view section, TStringList& strings) const
{
    strings.BeginUpdate();
    strings.Clear();
    if (const Section* s = FindSection(section))
        for (const Line& l : s->lines)
            if (!l.key.empty())
                strings.Add(l.key);
    strings.EndUpdate();
}

void TIniFile::ReadSections(TStringList& strings) const
{
    strings.BeginUpdate();
    strings.Clear();
    for (const Section& s : sections_)
        if (s.hasHeader)
            strings.Add(s.name);
    strings.EndUpdate();
}

void TIniFile::ReadSectionValues(std::string_view section, TStringList& strings) const
{
    strings.BeginUpdate();
    strings.Clear();
    if (const Section* s = FindSection(section))
        for (const Line& l : s->lines)
            if (!l.key.empty())
                strings.Add(l.key + "=" + l.value);
    strings.EndUpdate();
}

void TIniFile::EraseSection(std::string_view section)
{
    for (auto it = sections_.begin(); it != sections_.end();) {
        if (it->hasHeader && SameText(it->name, section)) {
            it = sections_.erase(it);
            modified_ = true;
        } else {
            ++it;
        }
    }
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    const std::string_view k = TrimView(key);
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (!it->key.empty() && SameText(it->key, k)) {
            s->lines.erase(it);
            modified_ = true;
            return;
        }
    }
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    const Section* s = FindSection(section);
    return s && FindKey(*s, TrimView(key));
}

void TIniFile::UpdateFile()
{
    std::string out;
    for (const Section& s : sections_) {
        if (s.hasHeader)
            out += "[" + s.name + "]\r\n";
        for (const Line& l : s.lines) {
            out += l.raw;
            out += "\r\n";
        }
    }
    const std::string folder = ExtractFilePath(fileName_);
    if (!folder.empty())
        ForceDirectories(folder);
    WriteFileAtomic(fileName_, out);
    modified_ = false;
}

} // namespace tcr
