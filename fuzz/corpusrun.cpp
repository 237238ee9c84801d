// Runs a fuzz target over its corpus without libFuzzer, as a test of the
// normal build: every file below the folders (or the files) given is passed
// to the target once. A crash, a sanitizer report or a failed check of the
// target ends the run, naming the input; an empty corpus fails too, since a
// run over nothing tests nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

std::vector<std::filesystem::path> inputs(int argc, char **argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path given(argv[i]);
        if (!std::filesystem::is_directory(given)) {
            files.push_back(given);
            continue;
        }
        for (const auto &entry : std::filesystem::recursive_directory_iterator(given)) {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::filesystem::path> files = inputs(argc, argv);
    if (files.empty()) {
        std::fprintf(stderr, "no input to run\n");
        return 1;
    }
    for (const std::filesystem::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        // Named first, so the input that crashes is the last one told.
        std::fprintf(stderr, "running %s (%zu bytes)\n", file.c_str(), bytes.size());
        std::fflush(stderr);
        // libFuzzer never passes a null pointer, not even for no bytes.
        static const std::uint8_t none = 0;
        const auto *data =
            bytes.empty() ? &none : reinterpret_cast<const std::uint8_t *>(bytes.data());
        LLVMFuzzerTestOneInput(data, bytes.size());
    }
    std::printf("%zu inputs passed\n", files.size());
    return 0;
}
