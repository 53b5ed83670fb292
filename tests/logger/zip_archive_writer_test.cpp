#include "LoggerTestSupport.h"
#include "detail/ZipArchiveWriter.h"

#include <gtest/gtest.h>
#include <unzip.h>
#include <zlib.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>
#include <vector>

using namespace brivane::logger;
using namespace brivane::logger::detail;
using namespace brivane::logger::test_support;
namespace fs = std::filesystem;

namespace {

// The CRC-32 of `zeros` zero bytes followed by `tail`, without reading them.
uLong crcOfZerosThen(std::uint64_t zeros, const std::string& tail) {
    constexpr std::size_t kBlock = 1024 * 1024;
    const std::vector<Bytef> block(kBlock, 0);
    const uLong blockCrc = crc32_z(0, block.data(), kBlock);
    uLong crc = 0;
    for (std::uint64_t at = 0; at < zeros; at += kBlock) {
        crc = crc32_combine64(crc, blockCrc, kBlock);
    }
    return crc32_z(crc, reinterpret_cast<const Bytef*>(tail.data()), tail.size());
}

std::uint64_t little(const std::string& bytes, std::size_t at, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

// One entry as the archive's central directory lists it, the sizes taken from its zip64 field where
// they do not fit 32 bits. (The system's minizip reads that field wrongly on 64-bit machines, so
// the test reads the directory itself.)
struct Listed {
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0, uncompressed = 0;
};

std::map<std::string, Listed> centralDirectory(const fs::path& archive) {
    std::ifstream in(archive, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::map<std::string, Listed> listed;
    const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) {
        ADD_FAILURE() << "no end of central directory";
        return listed;
    }
    std::size_t at = little(bytes, end + 16, 4);
    for (std::uint64_t n = little(bytes, end + 10, 2); n > 0; --n) {
        EXPECT_EQ(bytes.compare(at, 4, "PK\x01\x02"), 0);
        Listed entry{static_cast<std::uint32_t>(little(bytes, at + 16, 4)), little(bytes, at + 20, 4),
                     little(bytes, at + 24, 4)};
        const std::size_t nameLength = little(bytes, at + 28, 2);
        const std::size_t extraLength = little(bytes, at + 30, 2);
        const std::size_t commentLength = little(bytes, at + 32, 2);
        const std::string name = bytes.substr(at + 46, nameLength);
        // The zip64 field holds, in this order, the sizes that read as 0xffffffff above.
        for (std::size_t field = at + 46 + nameLength; field < at + 46 + nameLength + extraLength;) {
            const auto id = little(bytes, field, 2);
            const auto size = little(bytes, field + 2, 2);
            std::size_t value = field + 4;
            for (auto* wide : {&entry.uncompressed, &entry.compressed}) {
                if (id == 1 && *wide == 0xffffffffU) {
                    *wide = little(bytes, value, 8);
                    value += 8;
                }
            }
            field += 4 + size;
        }
        listed[name] = entry;
        at += 46 + nameLength + extraLength + commentLength;
    }
    return listed;
}

// The first bytes of an entry's content.
std::string startOf(const fs::path& archive, const std::string& name) {
    std::string start(64, '\0');
    unzFile zip = unzOpen64(archive.c_str());
    EXPECT_NE(zip, nullptr);
    if (zip == nullptr) {
        return {};
    }
    EXPECT_EQ(unzLocateFile(zip, name.c_str(), 1), UNZ_OK);
    EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
    const int read = unzReadCurrentFile(zip, start.data(), static_cast<unsigned>(start.size()));
    start.resize(static_cast<std::size_t>(std::max(read, 0)));
    unzCloseCurrentFile(zip);
    unzClose(zip);
    return start;
}

} // namespace

TEST(ZipArchiveWriter, AnEntryOfFourGibibytesOrMoreIsStoredWhole) {
    // GIVEN a log file of 4 GiB and one line, made sparse (its hole costs no disk), and a small one;
    // in memory where there is a memory file system, where reading a hole costs next to nothing
    std::error_code noMemoryFolder;
    const bool inMemory = fs::is_directory("/dev/shm", noMemoryFolder);
    TemporaryDirectory folder(inMemory ? fs::path("/dev/shm") : fs::temp_directory_path());
    ASSERT_FALSE(folder.path().empty());
    const fs::path big = folder.path() / "0.log";
    const fs::path small = folder.path() / "1.log";
    constexpr std::uint64_t kHole = 4ULL << 30;
    const std::string line = "the last line\n";
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, line.data(), line.size(), static_cast<off_t>(kHole)),
              static_cast<ssize_t>(line.size()));
    ::close(fd);
    std::ofstream(small) << "small\n";

    // WHEN both are archived (deflated at zlib's fastest level, so that 4 GiB take seconds)
    const fs::path archive = folder.path() / "archive.zip";
    const auto result = ZipArchiveWriter::write(archive, {big, small}, Z_BEST_SPEED);

    // THEN the archive is made, and its entry of the large file holds every byte: its size and
    // checksum are those of the whole file, in the zip64 form the format has for that size
    ASSERT_EQ(result.error, std::nullopt) << *result.error;
    EXPECT_TRUE(result.leftOut.empty());
    const auto entries = centralDirectory(archive);
    ASSERT_EQ(entries.size(), 2U);
    const Listed& entry = entries.at("0.log");
    EXPECT_EQ(entry.uncompressed, kHole + line.size());
    EXPECT_EQ(entry.crc, crcOfZerosThen(kHole, line));
    EXPECT_EQ(startOf(archive, "0.log"), std::string(64, '\0'));
    EXPECT_EQ(entries.at("1.log").uncompressed, 6U);
    EXPECT_EQ(startOf(archive, "1.log"), "small\n");
    // AND the archive itself stays small
    EXPECT_LT(fs::file_size(archive), 64U * 1024 * 1024);
}
