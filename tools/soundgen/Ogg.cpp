// libvorbisenc's variable-bitrate encoder, pages written as they fill.
#include "Ogg.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>

namespace soundgen {
namespace {
// Samples pass through three stages: the Vorbis analysis cuts them into blocks, the bitrate stage
// turns blocks into packets, and the Ogg stream gathers packets into pages for the file. The three
// header packets go first, and after each chunk drain empties the stages in that order.
constexpr int serial = 0x70706c65;  // any fixed number: a random one would change the bytes
constexpr long chunk = 4096;

// The page points into the stream's own memory, so it must be written before the stream is used
// again.
void writePage(std::ofstream& out, const ogg_page& page) {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
}
}  // namespace

bool writeOgg(const std::filesystem::path& path, const std::vector<float>& samples, int rate, float quality) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "Topple soundgen");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // The audio starts on a page of its own, as decoders expect.
    while (ogg_stream_flush(&stream, &page) != 0) writePage(out, page);

    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here because the bitrate stage hands them out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) writePage(out, page);
            }
        }
    };
    for (std::size_t at = 0; at < samples.size(); at += chunk) {
        // The last chunk may be short: 10000 samples go in as 4096, 4096 and 1808.
        const long n = static_cast<long>(std::min<std::size_t>(chunk, samples.size() - at));
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        for (long i = 0; i < n; ++i)
            buffer[0][i] = std::clamp(samples[at + static_cast<std::size_t>(i)], -1.0f, 1.0f);
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
    // The blocks held back for more input come out only now that the end is marked.
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) writePage(out, page);

    // Taken down in reverse, since the block refers to the analysis state and that state to
    // `info`.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return static_cast<bool>(out);
}

}  // namespace soundgen
