/*
 * Prepares the surroundings the platform tests run in and writes the small files they load. An
 * environment registered with GoogleTest during static initialisation makes a temporary folder,
 * enters it and only then starts the headless platform. The relative data/ paths given to the
 * writers depend on that working directory, so the writers are for use inside tests. At the end
 * the platform is stopped, the old directory entered again and the folder removed.
 */
#include "Fixture.h"

#include <cstdlib>
#include <ftw.h>
#include <unistd.h>

namespace fixture {

void writeBmp(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
    // BMP rows are padded to a multiple of four bytes: width 2 needs 6 bytes and gets (6 + 3) / 4
    // * 4 = 8. The padding stays zero from the vector's fill.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t dataSize = static_cast<uint32_t>(rowBytes * height);
    std::vector<unsigned char> bytes(54 + dataSize, 0);
    // Stores a value lowest byte first, as BMP headers need, whatever the byte order of the
    // machine.
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < height; ++y) {
        // BMP rows go from the bottom up, in blue, green, red order.
        unsigned char* row = &bytes[54 + static_cast<size_t>(height - 1 - y) * rowBytes];
        for (int x = 0; x < width; ++x) {
            const Rgb& p = pixels[static_cast<size_t>(y) * width + x];
            row[3 * x] = static_cast<unsigned char>(p.b);
            row[3 * x + 1] = static_cast<unsigned char>(p.g);
            row[3 * x + 2] = static_cast<unsigned char>(p.r);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void writeText(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

namespace {

std::string made;

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

// Makes the folder, enters it and starts the platform; undoes it all at the end.
class Environment : public ::testing::Environment {
  public:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // made.
        char path[] = "/tmp/duskmarrow-platform-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        made = path;
        ASSERT_EQ(system(("mkdir -p " + made + "/data").c_str()), 0);
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(chdir(made.c_str()), 0);
        headless::enable();
        platformInit();
        setDrawTarget(-2);
    }
    void TearDown() override {
        platformEnd();
        if (chdir(previous.c_str()) != 0) return;
        // FTW_DEPTH visits the contents before their folder, which must be empty to be removed,
        // and FTW_PHYS keeps the walk from following symbolic links.
        nftw(made.c_str(), removeEntry, 8, FTW_DEPTH | FTW_PHYS);
    }

  private:
    std::string previous;
};

// The comma expression exists for its side effect: it registers the environment before main runs.
// GoogleTest takes ownership of the object and deletes it.
const bool registered = (::testing::AddGlobalTestEnvironment(new Environment), true);

} // namespace

const std::string& folder() {
    return made;
}

} // namespace fixture
