// libzip behind TZipArchive (see ZipArchive.h). The added files are read by
// a source of our own, so that a commit can report each file as libzip
// compresses it and can be cancelled between two reads.
#include "platform/zip/ZipArchive.h"

#include "platform/core/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace tcr {

namespace {

// Reads, lists and adds zip entries through libzip, turning its failures into EZipError. Adding
// only queues a source; the contents are read when Commit calls zip_close, which calls back into
// TFileSource for each added file. The file sources and data buffers therefore live in Impl until
// the archive is closed or discarded. Without a successful Commit, the destructor drops the queued
// changes.
std::string ZipErrorText(int code, int systemError = 0)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    if (systemError)
        e.sys_err = systemError;
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// One added file, read when libzip stores it.
struct TFileSource {
    std::string name; // entry name, for the progress
    std::string path;
    TZipProgress* progress = nullptr;
    int fd = -1;
    std::int64_t size = 0;
    std::int64_t position = 0;
    // Neither OPEN nor SEEK resets this, unlike position.
    std::int64_t reported = 0; // bytes counted into parts so far
    bool started = false;
    zip_error_t error;

    TFileSource() { zip_error_init(&error); }
    ~TFileSource()
    {
        if (fd >= 0)
            ::close(fd);
        zip_error_fini(&error);
    }

    // Records the error and returns the -1 that tells libzip a command failed; libzip then fetches
    // the details with ZIP_SOURCE_ERROR.
    zip_int64_t Fail(int code, int sys = 0)
    {
        zip_error_set(&error, code, sys);
        return -1;
    }

    zip_int64_t Call(void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN: {
            // A regular file only: a pipe in its place would wait for a writer.
            fd = OpenRegularFile(path);
            if (fd < 0)
                return Fail(ZIP_ER_OPEN, errno);
            struct stat st;
            if (::fstat(fd, &st) != 0)
                return Fail(ZIP_ER_OPEN, errno);
            size = st.st_size;
            position = 0;
            // libzip may open a source more than once, but the start is reported only the first
            // time.
            if (!started && progress) {
                started = true;
                progress->FileStarted(name, size);
            }
            return 0;
        }
        case ZIP_SOURCE_READ: {
            // Failing the read is what cancels: zip_close then fails and Commit throws.
            if (progress && progress->Cancelled())
                return Fail(ZIP_ER_CANCELLED);
            ssize_t n;
            do
                n = ::pread(fd, data, len, position);
            while (n < 0 && errno == EINTR);
            if (n < 0)
                return Fail(ZIP_ER_READ, errno);
            position += n;
            if (progress)
                while (position - reported >= TZipArchive::PartSize) {
                    reported += TZipArchive::PartSize;
                    progress->FilePart();
                }
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            if (fd >= 0)
                ::close(fd);
            fd = -1;
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error);
            if (!st)
                return -1;
            // Asks by path, because libzip may want the size and time while the file is not open.
            struct stat fs;
            if (::stat(path.c_str(), &fs) != 0)
                return Fail(ZIP_ER_READ, errno);
            zip_stat_init(st);
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            st->size = zip_uint64_t(fs.st_size);
            st->mtime = fs.st_mtime;
            return sizeof(*st);
        }
        case ZIP_SOURCE_SEEK: {
            // Resolves SEEK_SET, SEEK_CUR or SEEK_END against position and size, and refuses a
            // target outside the file. At position 100 of 500, an offset of -30 gives 70 from the
            // current position and 470 from the end.
            const zip_int64_t at = zip_source_seek_compute_offset(zip_uint64_t(position), zip_uint64_t(size),
                                                                  data, len, &error);
            if (at < 0)
                return -1;
            position = at;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return position;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&error, data, len);
        // Nothing to free here: the Impl list owns this object.
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
        default:
            return Fail(ZIP_ER_OPNOTSUPP);
        }
    }

    static zip_int64_t Callback(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<TFileSource*>(self)->Call(data, len, cmd);
    }
};

} // namespace

struct TZipArchive::Impl {
    zip_t* za = nullptr;
    // Kept until the archive is written: libzip reads them in Commit.
    std::list<TFileSource> files;
    // A list, as its elements never move: libzip holds pointers to the bytes of these strings.
    std::list<std::string> buffers;

    // The body runs before the members are destroyed, so the sources that zip_discard releases
    // still have their files and buffers.
    ~Impl()
    {
        if (za)
            zip_discard(za);
    }

    // Takes over src. An entry of the same name is replaced. libzip owns the source once
    // zip_file_add succeeds, so it is freed here only when that call fails, not when setting the
    // compression does.
    void Store(const std::string& name, zip_source_t* src)
    {
        const zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(src);
            throw EZipError(name + ": " + zip_strerror(za));
        }
        if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0)
            throw EZipError(name + ": " + zip_strerror(za));
    }
};

TZipArchive::TZipArchive(const std::string& fileName) : fileName_(fileName), impl_(std::make_unique<Impl>())
{
    int code = 0;
    impl_->za = zip_open(fileName.c_str(), ZIP_CREATE, &code);
    // errno is added only for the open and read codes, where a system call failed.
    if (!impl_->za)
        throw EZipError(fileName + ": " + ZipErrorText(code, code == ZIP_ER_OPEN || code == ZIP_ER_READ ? errno : 0));
}

TZipArchive::~TZipArchive() = default;

std::vector<std::string> TZipArchive::EntryNames() const
{
    std::vector<std::string> names;
    // After a successful Commit there is no open archive, and the list is empty.
    if (!impl_->za)
        return names;
    const zip_int64_t n = zip_get_num_entries(impl_->za, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(impl_->za, zip_uint64_t(i), ZIP_FL_ENC_RAW))
            names.emplace_back(name);
    return names;
}

// Returns false only when the name is missing; other failures throw. In both cases data is left
// empty. An entry of exactly maxSize bytes is accepted.
bool TZipArchive::ReadEntry(const std::string& name, std::string& data, std::size_t maxSize) const
{
    data.clear();
    zip_t* za = impl_->za;
    // Exactly this name: an entry such as "../midilog.txt" or "a/midilog.txt"
    // is some other file.
    const zip_int64_t index = zip_name_locate(za, name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return false;
    zip_stat_t st;
    if (zip_stat_index(za, zip_uint64_t(index), 0, &st) != 0)
        throw EZipError(name + ": " + zip_strerror(za));
    // Refuses early by the declared size. The loop below counts the real bytes as well, since the
    // declared size may be absent or wrong.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > maxSize)
        throw EZipError(name + " in " + fileName_ + " is too large");
    zip_file_t* f = zip_fopen_index(za, zip_uint64_t(index), 0);
    if (!f)
        throw EZipError(name + ": " + zip_strerror(za));
    char buf[65536];
    for (;;) {
        // Read to the end so that libzip checks the entry's CRC.
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            const std::string why = zip_file_strerror(f);
            zip_fclose(f);
            data.clear();
            throw EZipError(name + ": " + why);
        }
        if (n == 0)
            break;
        // Checked before appending, so data never grows past maxSize. With a limit of 100000, a
        // first block of 65536 fits and a second full one throws.
        if (data.size() + std::size_t(n) > maxSize) {
            zip_fclose(f);
            data.clear();
            throw EZipError(name + " in " + fileName_ + " is too large");
        }
        data.append(buf, std::size_t(n));
    }
    zip_fclose(f);
    return true;
}

void TZipArchive::AddFile(const std::string& name, const std::string& path)
{
    // The list keeps this address valid while more files are added; the callback receives it as
    // its self pointer. The file is opened only in Commit, so it must still exist then.
    TFileSource& file = impl_->files.emplace_back();
    file.name = name;
    file.path = path;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_function_create(&TFileSource::Callback, &file, &err);
    if (!src) {
        const std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        impl_->files.pop_back();
        throw EZipError(name + ": " + why);
    }
    zip_error_fini(&err);
    impl_->Store(name, src);
}

void TZipArchive::AddData(const std::string& name, std::string data)
{
    std::string& kept = impl_->buffers.emplace_back(std::move(data));
    // The final 0 tells libzip not to free the bytes. It does not copy them either, so kept must
    // stay unchanged until Commit.
    zip_source_t* src = zip_source_buffer(impl_->za, kept.data(), kept.size(), 0);
    if (!src)
        throw EZipError(name + ": " + zip_strerror(impl_->za));
    impl_->Store(name, src);
}

void TZipArchive::Commit(TZipProgress* progress)
{
    // Handed over before zip_close, which makes the callbacks from inside the call. A null
    // progress means no reports and no cancelling.
    for (TFileSource& f : impl_->files)
        f.progress = progress;
    if (zip_close(impl_->za) != 0) {
        const std::string why = zip_strerror(impl_->za);
        // zip_discard in the destructor frees it; the archive is untouched.
        throw EZipError(fileName_ + ": " + why);
    }
    // A successful zip_close has freed the archive; clearing the pointer keeps the destructor from
    // discarding it again.
    impl_->za = nullptr;
}

} // namespace tcr
