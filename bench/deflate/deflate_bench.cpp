// deflate_bench FILE.pdf ...
//
// Chooses the PDF writer's compressor by measurement: inflates every FlateDecode stream of
// the given PDF files (page contents, fonts, images as the writer made them), then deflates
// them all again with zlib and with libdeflate at each level. Per compressor and level: MB
// of input per CPU second, compressed bytes, and the files' total size against zlib level 3
// (the size before this choice), as `size_vs_zlib3=`.
#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <libdeflate.h>
#include <vector>
#include <zlib.h>

namespace {

// The clock counts the CPU time of the whole process, so waiting for the disk or for other
// programs adds nothing. Only the difference of two calls has a meaning.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Unpacks one complete zlib stream in 64 KB pieces. Input that is damaged or stops early gives an
// empty array, never a partial result.
QByteArray inflated(const char* data, qsizetype size)
{
    z_stream z{};
    inflateInit(&z);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    QByteArray out;
    char chunk[1 << 16];
    int status = Z_OK;
    // Truncated input cannot loop forever: once inflate can make no more progress it returns
    // Z_BUF_ERROR, which is not Z_OK.
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        // avail_out is what inflate left unused: with 65000 of 65536 left, 536 bytes are appended.
        out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : QByteArray();
}

// Every FlateDecode stream's data, inflated, and the bytes of the files outside them.
void readStreams(const QByteArray& pdf, std::vector<QByteArray>& streams, qint64& otherBytes, qint64& streamBytes)
{
    qsizetype at = 0;
    qint64 inStreams = 0;
    while ((at = pdf.indexOf("/FlateDecode", at)) >= 0) {
        // Both searches run forward from the filter name, so the dictionary must have /Length
        // after /FlateDecode and close right before the stream keyword.
        const qsizetype length = pdf.indexOf("/Length ", at);
        const qsizetype start = pdf.indexOf(">>\nstream\n", at);
        if (length < 0 || start < 0)
            break;
        // Twelve characters after the key are enough for the number, cut at a space or bracket:
        // "1234>>\nstrea" gives 1234.
        const qsizetype bytes = pdf.mid(length + 8, 12).split(' ').first().split('>').first().toLongLong();
        // The marker just found is 10 characters long, so the data begins right after its last
        // newline.
        const qsizetype data = start + 10;
        streams.push_back(inflated(pdf.constData() + data, bytes));
        inStreams += bytes;
        // Continues behind the data, so compressed bytes that happen to spell the filter name are
        // not taken for another stream.
        at = data + bytes;
    }
    otherBytes += pdf.size() - inStreams;
    streamBytes += inStreams;
}

struct Result {
    double mbPerS = 0;
    qint64 bytes = 0;
};

// Repeats whole rounds over all streams until at least one CPU second is spent, which also keeps
// the division from meeting zero. The callable returns the compressed size of one stream.
template <typename Compress>
Result measure(const std::vector<QByteArray>& streams, qint64 input, Compress compress)
{
    Result r;
    int rounds = 0;
    const double start = cpuSeconds();
    double spent = 0;
    do {
        // Restarted each round, so the result is the size of one pass however many rounds ran.
        r.bytes = 0;
        for (const QByteArray& s : streams)
            r.bytes += compress(s);
        ++rounds;
        spent = cpuSeconds() - start;
    } while (spent < 1.0);
    // For example, 50 MB of input in 3 rounds taking 1.2 s gives 125 MB/s.
    r.mbPerS = double(input) * rounds / spent / 1e6;
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<QByteArray> streams;
    qint64 other = 0, before = 0;
    for (int i = 1; i < argc; ++i) {
        QFile f(QString::fromLocal8Bit(argv[i]));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "deflate_bench: cannot read %s\n", argv[i]);
            return 2;
        }
        readStreams(f.readAll(), streams, other, before);
    }
    qint64 input = 0;
    for (const QByteArray& s : streams)
        input += s.size();
    if (streams.empty()) {
        std::fprintf(stderr, "usage: deflate_bench FILE.pdf ...\n");
        return 2;
    }
    std::printf("%zu streams, %.1f MB inflated, %.2f MB deflated in the files, %.2f MB outside streams\n", streams.size(),
                input / 1e6, before / 1e6, other / 1e6);
    const Result zlib3 = measure(streams, input, [](const QByteArray& s) {
        // Goes in as the capacity of the buffer and comes back as the compressed length.
        uLongf size = compressBound(uLong(s.size()));
        std::vector<Bytef> out(size);
        compress2(out.data(), &size, reinterpret_cast<const Bytef*>(s.constData()), uLong(s.size()), 3);
        return qint64(size);
    });
    const auto print = [&](const char* name, int level, const Result& r) {
        std::printf("%-10s level %d: %7.1f MB/s  %9lld bytes  size_vs_zlib3=%.3f  speed_vs_zlib3=%.2f\n", name, level,
                    r.mbPerS, static_cast<long long>(r.bytes), double(other + r.bytes) / double(other + zlib3.bytes),
                    r.mbPerS / zlib3.mbPerS);
    };
    for (int level : {1, 2, 3, 6}) {
        // Level 3 reuses the reference measurement, so its line shows both ratios as exactly 1.
        const Result r = level == 3 ? zlib3 : measure(streams, input, [level](const QByteArray& s) {
            uLongf size = compressBound(uLong(s.size()));
            std::vector<Bytef> out(size);
            compress2(out.data(), &size, reinterpret_cast<const Bytef*>(s.constData()), uLong(s.size()), level);
            return qint64(size);
        });
        print("zlib", level, r);
    }
    for (int level : {1, 2, 3, 4, 6, 9}) {
        // One compressor serves all streams of a level and is allocated outside the timing, while
        // compress2 sets up its state on every call.
        libdeflate_compressor* c = libdeflate_alloc_compressor(level);
        const Result r = measure(streams, input, [c](const QByteArray& s) {
            std::vector<char> out(libdeflate_zlib_compress_bound(c, size_t(s.size())));
            return qint64(libdeflate_zlib_compress(c, s.constData(), size_t(s.size()), out.data(), out.size()));
        });
        libdeflate_free_compressor(c);
        print("libdeflate", level, r);
    }
    return 0;
}
