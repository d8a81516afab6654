// TIniFile: Windows INI files read whole, written whole and atomically.
#include "platform/core/IniFile.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Paths.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/StringList.h"
#include "platform/core/Text.h"

#include <cerrno>
#include <cstring>

namespace tcr {

namespace {
// Strips only blanks and tabs from both ends. The result is a view into the caller's text, so that
// text must outlive it; a text of nothing but blanks gives an empty view.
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

// Reads the whole file at once. Later reads and writes touch only the sections in memory, until
// UpdateFile writes them all back.
TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName))
{
    Load();
}

// Pending changes are written here at the latest. An exception must not leave a destructor, so a
// failed write is swallowed; a caller that needs to know of a failure has to call UpdateFile
// itself.
TIniFile::~TIniFile()
{
    if (!modified_)
        return;
    try {
        UpdateFile();
    } catch (...) {
    }
}

// 64-bit FNV-1a over the upper-cased characters, so "Width" and "WIDTH" start at the same slot.
// The folding has to agree with SameText, or equal names would be missed.
std::uint64_t TIniFile::NameIndex::Hash(std::string_view name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(UpCaseChar(c))) * 1099511628211ull;
    return h;
}

// Open addressing with linear probing: a slot holds position + 1, and 0 means free. The table's
// size is a power of two, so the mask replaces a modulo. Add keeps at least half of the slots
// free, which is what ends this loop for an absent name.
template <class NameAt> std::size_t TIniFile::NameIndex::Find(std::string_view name, NameAt nameAt) const
{
    if (slots_.empty())
        return None;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(Hash(name)) & mask;; i = (i + 1) & mask) {
        const std::uint32_t s = slots_[i];
        if (s == 0)
            return None;
        if (SameText(nameAt(std::size_t(s - 1)), name))
            return std::size_t(s - 1);
    }
}

template <class NameAt> void TIniFile::NameIndex::Add(std::string_view name, std::size_t at, NameAt nameAt)
{
    // Grows before the table would be more than half full: with 16 slots the eighth name still
    // fits (8 * 2 = 16), the ninth (18 > 16) doubles it to 32. An empty table also grows here, so
    // the mask below is never taken from size 0.
    if ((count_ + 1) * 2 > slots_.size())
        Grow(nameAt);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(Hash(name)) & mask;; i = (i + 1) & mask) {
        const std::uint32_t s = slots_[i];
        if (s == 0) {
            slots_[i] = std::uint32_t(at + 1);
            ++count_;
            return;
        }
        if (SameText(nameAt(std::size_t(s - 1)), name))
            return; // the first of equal names counts
    }
}

// Doubles the table, starting at 16 slots. Every name is hashed again through nameAt, so the
// stored positions must still be right when this runs.
template <class NameAt> void TIniFile::NameIndex::Grow(NameAt nameAt)
{
    std::vector<std::uint32_t> old(std::max<std::size_t>(16, slots_.size() * 2), 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint32_t s : old) {
        if (s == 0)
            continue;
        std::size_t i = std::size_t(Hash(nameAt(std::size_t(s - 1)))) & mask;
        // The names in the old table already differ from each other, so a free slot is enough and
        // no texts are compared.
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

void TIniFile::NameIndex::Clear()
{
    slots_.clear();
    count_ = 0;
}

void TIniFile::Section::AddLine(Line line)
{
    lines.push_back(std::move(line));
    // The line is stored first because the index keeps only positions and reads the names back
    // from lines. Comments, blank lines and other lines without a key stay out of the index.
    if (!lines.back().key.empty())
        keys.Add(lines.back().key, lines.size() - 1, [this](std::size_t i) -> std::string_view { return lines[i].key; });
}

// Needed whenever lines that hold keys change position, since the index would otherwise point at
// the wrong ones.
void TIniFile::Section::Reindex()
{
    keys.Clear();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].key.empty())
            keys.Add(lines[i].key, i, [this](std::size_t j) -> std::string_view { return lines[j].key; });
}

std::size_t TIniFile::Section::FindKey(std::string_view key) const
{
    return keys.Find(key, [this](std::size_t i) -> std::string_view { return lines[i].key; });
}

// The reference returned, like any Section pointer, holds only until sections_ next grows or
// shrinks. A repeated name gets its own section, but the index keeps leading to the first.
TIniFile::Section& TIniFile::AddSection(std::string name)
{
    Section s;
    s.name = std::move(name);
    s.hasHeader = true;
    sections_.push_back(std::move(s));
    sectionIndex_.Add(sections_.back().name, sections_.size() - 1,
                      [this](std::size_t i) -> std::string_view { return sections_[i].name; });
    return sections_.back();
}

// Sections without a header are left out, so a lookup of an empty name cannot land on the lines
// before the first header.
void TIniFile::ReindexSections()
{
    sectionIndex_.Clear();
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].hasHeader)
            sectionIndex_.Add(sections_[i].name, i,
                              [this](std::size_t j) -> std::string_view { return sections_[j].name; });
}

void TIniFile::Load()
{
    sections_.clear();
    sectionIndex_.Clear();
    readError_.clear();
    // This headerless section takes the lines before the first header. It exists before any early
    // return, and EraseSection never removes it, so sections_.back() is always valid.
    sections_.push_back(Section{});
    std::string data;
    try {
        int openError = 0;
        // A missing file is normal and leaves readError_ empty. Any other error is kept there,
        // reads then give their defaults, and UpdateFile refuses to write over a file whose
        // contents are unknown.
        if (!ReadWholeFile(fileName_, data, &openError)) {
            // No file (or no folder for it) reads as an empty one.
            if (openError != ENOENT && openError != ENOTDIR)
                readError_ = std::strerror(openError);
            return;
        }
    } catch (const EInOutError& e) {
        readError_ = e.Message();
        return;
    }
    // A byte-order mark that an editor put before the first section.
    std::size_t i = data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < data.size()) {
        std::size_t e = i;
        while (e < data.size() && data[e] != '\r' && data[e] != '\n')
            ++e;
        const std::string_view raw(data.data() + i, e - i);
        // CR LF counts as one line end, and so does a lone CR or a lone LF.
        if (e < data.size() && data[e] == '\r')
            ++e;
        if (e < data.size() && data[e] == '\n')
            ++e;
        i = e;

        const std::string_view t = TrimView(raw);
        // A line that opens with "[" but has no "]" is no header and is kept as an ordinary line.
        if (!t.empty() && t.front() == '[') {
            const auto close = t.find(']');
            if (close != std::string_view::npos) {
                AddSection(std::string(TrimView(t.substr(1, close - 1))));
                continue;
            }
        }
        Line line;
        // The untrimmed text is kept so that comments, spacing and unrecognised lines are written
        // back as they were read.
        line.raw = std::string(raw);
        if (!t.empty() && t.front() != ';') {
            // The first "=" splits the line: "Width = 10=x" gives key "Width" and value "10=x". As
            // t is trimmed, eq > 0 also means that the key is not empty.
            const auto eq = t.find('=');
            if (eq != std::string_view::npos && eq > 0) {
                line.key = std::string(TrimView(t.substr(0, eq)));
                line.value = std::string(TrimView(t.substr(eq + 1)));
            }
        }
        sections_.back().AddLine(std::move(line));
    }
}

TIniFile::Section* TIniFile::FindSection(std::string_view name)
{
    const std::size_t at =
        sectionIndex_.Find(name, [this](std::size_t i) -> std::string_view { return sections_[i].name; });
    return at == None ? nullptr : &sections_[at];
}

// The non-const overload changes nothing itself, and its result is const again here.
const TIniFile::Section* TIniFile::FindSection(std::string_view name) const
{
    return const_cast<TIniFile*>(this)->FindSection(name);
}

const TIniFile::Line* TIniFile::FindKey(const Section& s, std::string_view key)
{
    const std::size_t at = s.FindKey(key);
    return at == None ? nullptr : &s.lines[at];
}

// The default stands in only for a missing section or key; a key with nothing after its "="
// returns an empty string.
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

// Any number other than 0 counts as True. The default passes through ReadInteger as 1 or 0.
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
        // Nothing is added when the file is still wholly empty or already ends in a blank line.
        // The blank line has no key, so it can bypass the index.
        if ((last.hasHeader || !last.lines.empty()) &&
            (last.lines.empty() || !TrimView(last.lines.back().raw).empty()))
            last.lines.push_back(Line{});
        s = &AddSection(std::string(TrimView(section)));
    }
    if (const std::size_t at = s->FindKey(k); at != None) {
        Line& l = s->lines[at];
        // The raw text is compared too, so writing 5 over "Width = 5" turns it into "Width=5" and
        // counts as a change. The key keeps the spelling it has in the file.
        if (l.value != v || l.raw != l.key + "=" + v) {
            l.value = v;
            l.raw = l.key + "=" + v;
            modified_ = true;
        }
        return;
    }
    // New keys go behind the last non-blank line of the section; only
    // blank lines, which hold no key, move down.
    std::size_t at = s->lines.size();
    while (at > 0 && TrimView(s->lines[at - 1].raw).empty())
        --at;
    Line l;
    l.key = k;
    l.value = v;
    l.raw = k + "=" + v;
    s->lines.insert(s->lines.begin() + std::ptrdiff_t(at), std::move(l));
    // Positions already in the index stay right, since only keyless lines moved, so one Add does
    // instead of a Reindex.
    s->keys.Add(k, at, [s](std::size_t i) -> std::string_view { return s->lines[i].key; });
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

// A key that occurs twice is listed twice, though lookups see only the first. An unknown section
// leaves the list empty.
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

// Removes every section of that name, not just the one the index knows; otherwise a later
// duplicate would take its place. The erasing shifts positions, hence the new index.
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
    ReindexSections();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    const std::string_view k = TrimView(key);
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        // Removes only the first match, the one lookups use. If the key occurs again further down,
        // that line becomes the visible one after Reindex.
        if (!it->key.empty() && SameText(it->key, k)) {
            s->lines.erase(it);
            s->Reindex();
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
    // Checked before anything is built or written: the sections in memory are empty after a failed
    // read and would replace the real contents.
    if (ReadFailed())
        throw EInOutError("Cannot write " + fileName_ + ": it could not be read (" + readError_ +
                          "), so it is kept as it is");
    std::string out;
    for (const Section& s : sections_) {
        if (s.hasHeader)
            out += "[" + s.name + "]\r\n";
        // Lines go out from raw, not from key and value, and each ends in CR LF whatever the file
        // used before.
        for (const Line& l : s.lines) {
            out += l.raw;
            out += "\r\n";
        }
    }
    const std::string folder = ExtractFilePath(fileName_);
    if (!folder.empty())
        ForceDirectories(folder);
    WriteFileAtomic(fileName_, out);
    // Cleared only after the write has returned, so an exception leaves the changes pending and a
    // later call or the destructor tries again.
    modified_ = false;
}

} // namespace tcr
