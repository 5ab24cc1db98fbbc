#include "engine/audio/clip_file.h"

#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/io/files.h"

namespace eng {

namespace {

// The longest shipped clip is a few seconds; these are minutes.
constexpr std::uintmax_t kMostClipFileBytes = 32 << 20;
constexpr uint64_t kMostClipSamples = uint64_t{16} << 20;  // 2.9 minutes of stereo at 48 kHz

struct CloseFile {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using File = std::unique_ptr<SNDFILE, CloseFile>;

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Returns false so that a bool function can report and leave in one statement.
bool fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

}  // namespace

std::optional<AudioClip> readClipFile(const std::string& path, std::string name, std::string* why) {
    // The file is checked before libsndfile gets it, which would wait on a
    // pipe for ever. The descriptor stays ours, closed after the library's file.
    const Descriptor fd{io::openRegularFile(path, kMostClipFileBytes, why)};
    if (fd.fd < 0) return std::nullopt;
    SF_INFO info{};
    File file(sf_open_fd(fd.fd, SFM_READ, &info, SF_FALSE));
    if (!file) {
        fail(why, sf_strerror(nullptr));
        return std::nullopt;
    }
    if (info.channels < 1 || info.channels > 2) {
        fail(why, "it has " + std::to_string(info.channels) + " channels; a clip has one or two");
        return std::nullopt;
    }
    if (info.frames <= 0 || info.samplerate <= 0) {
        fail(why, "it holds no sound");
        return std::nullopt;
    }
    // A compressed file's header can promise any length; the samples are
    // allocated before they are read.
    if (static_cast<uint64_t>(info.frames) * static_cast<uint64_t>(info.channels) > kMostClipSamples) {
        fail(why, "it holds more than " + std::to_string(kMostClipSamples) + " samples");
        return std::nullopt;
    }
    const size_t count = static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels);
    std::vector<int16_t> samples;
    sf_count_t read = 0;
    if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
        samples.resize(count);
        read = sf_readf_short(file.get(), samples.data(), info.frames);
    } else {
        // Everything else through floats, full scale 1: the library's own
        // conversion to 16 bits would scale a float file by its peak.
        std::vector<float> floats(count);
        read = sf_readf_float(file.get(), floats.data(), info.frames);
        samples = AudioClip::fromFloat({}, floats).samples();
    }
    if (read <= 0) {
        fail(why, std::string("its samples cannot be read: ") + sf_strerror(file.get()));
        return std::nullopt;
    }
    samples.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
    return AudioClip(std::move(name), std::move(samples), info.samplerate, info.channels);
}

bool writeClipFile(const std::string& path, const AudioClip& clip, std::string* why) {
    SF_INFO info{};
    info.samplerate = clip.sampleRate();
    info.channels = clip.channels();
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    File file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) return fail(why, sf_strerror(nullptr));
    const auto frames = static_cast<sf_count_t>(clip.frames());
    if (sf_writef_short(file.get(), clip.samples().data(), frames) != frames)
        return fail(why, std::string("cannot write its samples: ") + sf_strerror(file.get()));
    // Closed by hand because the deleter would discard the result, and closing can still fail.
    // release() gives up ownership first, so the handle is not closed twice.
    if (sf_close(file.release()) != 0) return fail(why, "cannot finish the file");
    return true;
}

}  // namespace eng
