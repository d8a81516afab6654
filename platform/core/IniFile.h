// TIniFile: settings in the Windows INI format. Sections ("[name]") and
// keys ("key=value") are found without regard to case; blanks around keys
// and values are not part of them; values are unquoted text. The file is
// read once when the object is made; writes change the copy in memory and
// UpdateFile (also called by the destructor when something changed) writes
// the whole file with CR LF line ends through a temporary file and an
// atomic rename. Lines the reader does not understand (comments, unknown
// sections and keys) are kept as they are. A UTF-8 byte-order mark at the
// start of the file is passed over. Sections and keys are found through an
// index, so a section of many keys reads and writes in linear time.
// A file that is there but cannot be read is never written over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tcr {

class TStringList;

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;
    // Writes pending changes; a failure is swallowed here (call UpdateFile
    // to see it).
    ~TIniFile();

    const std::string& FileName() const { return fileName_; }
    // True when the file is there but could not be read (a folder, no
    // permission, too many open files, a read error ...): every read gives
    // its default, and UpdateFile refuses to write over the file, whose
    // contents are unknown. ReadError says why.
    bool ReadFailed() const { return !readError_.empty(); }
    const std::string& ReadError() const { return readError_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Decimal, or hexadecimal after "0x" or "$"; anything else gives def.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    // Any integer other than 0 is True.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value); // "1" / "0"

    // Key names of a section, in file order (Strings is cleared first).
    void ReadSection(std::string_view section, TStringList& strings) const;
    // Section names, in file order.
    void ReadSections(TStringList& strings) const;
    // "key=value" lines of a section.
    void ReadSectionValues(std::string_view section, TStringList& strings) const;

    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Writes the whole file now (creating its folder if needed). Raises
    // EInOutError when it cannot, or when the file could not be read; the
    // old file then stays as it was.
    void UpdateFile();
    bool Modified() const { return modified_; }

private:
    struct Line {
        std::string raw;   // the line as read (kept for non-key lines)
        std::string key;   // empty for a non-key line
        std::string value;
    };
    // Names to positions, without regard to case, the first of equal names
    // kept: an open-addressing table of positions into the owner's vector,
    // which tells the name at each position.
    class NameIndex {
    public:
        template <class NameAt> std::size_t Find(std::string_view name, NameAt nameAt) const;
        template <class NameAt> void Add(std::string_view name, std::size_t at, NameAt nameAt);
        void Clear();

    private:
        static std::uint64_t Hash(std::string_view name);
        template <class NameAt> void Grow(NameAt nameAt);
        std::vector<std::uint32_t> slots_; // position + 1; 0 is free
        std::size_t count_ = 0;
    };
    static constexpr std::size_t None = std::size_t(-1);

    struct Section {
        std::string name; // empty name: the lines before the first section
        bool hasHeader = false;
        std::vector<Line> lines;
        NameIndex keys; // key -> index in lines of the key's first line
        void AddLine(Line line);
        void Reindex();
        std::size_t FindKey(std::string_view key) const;
    };
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    static const Line* FindKey(const Section& s, std::string_view key);
    Section& AddSection(std::string name);
    void ReindexSections();
    void Load();

    std::string fileName_;
    std::vector<Section> sections_;
    NameIndex sectionIndex_; // name -> index in sections_ of its first section
    std::string readError_;
    bool modified_ = false;
};

} // namespace tcr
