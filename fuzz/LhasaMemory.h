/*
 * ReadWithLhasa gives liblhasa an input stream whose read and skip callbacks move a cursor over
 * the caller's vector, then walks the headers one by one with lha_reader_next_file. For each
 * header it fills one LhasaMember and, when asked, drains that member's decoded bytes before
 * asking for the next header.
 */
#pragma once
// An archive held in memory, read with liblhasa: the independent decoder the
// targets hold our archiver against.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lhasa.h>
}

namespace velko::fuzz {

// data stays empty unless decodeData was set, and for folder members.
struct LhasaMember {
    std::string name;  // folder and file name as liblhasa gives them, "/" between
    std::string method;
    std::size_t length = 0;  // the original size the header gives
    std::vector<std::uint8_t> data;
};

// Every member liblhasa finds, with its data when decodeData.
inline std::vector<LhasaMember> ReadWithLhasa(const std::vector<std::uint8_t>& archive, bool decodeData) {
    // The handle liblhasa passes back to each callback; it lives on this call's stack, so the
    // stream and reader must not outlive the call.
    struct Cursor {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at = 0;
    } cursor{&archive};
    // Captureless lambdas convert to the plain function pointers the table holds, which is why all
    // state goes through the handle; the table can be static because it holds none.
    static const LHAInputStreamType kMemory = {
        [](void* handle, void* buffer, std::size_t size) {
            auto& c = *static_cast<Cursor*>(handle);
            // Clamped so at never passes the end. With 10 bytes, at 8 and size 4096, n is 2; at
            // the end n is 0, which ends reading.
            const std::size_t n = std::min(size, c.bytes->size() - c.at);
            std::memcpy(buffer, c.bytes->data() + c.at, n);
            c.at += n;
            return static_cast<int>(n);
        },
        [](void* handle, std::size_t bytes) {
            auto& c = *static_cast<Cursor*>(handle);
            // A skip past the end fails and leaves the cursor where it was.
            if (bytes > c.bytes->size() - c.at) return 0;
            c.at += bytes;
            return 1;
        },
        [](void*) {}};
    // reader is declared after stream, so it is destroyed first and never holds a freed stream.
    const std::unique_ptr<LHAInputStream, void (*)(LHAInputStream*)> stream(lha_input_stream_new(&kMemory, &cursor),
                                                                           lha_input_stream_free);
    const std::unique_ptr<LHAReader, void (*)(LHAReader*)> reader(lha_reader_new(stream.get()), lha_reader_free);
    lha_reader_set_dir_policy(reader.get(), LHA_READER_DIR_PLAIN);
    std::vector<LhasaMember> members;
    while (const LHAFileHeader* header = lha_reader_next_file(reader.get())) {
        LhasaMember member;
        // Either part may be null; the path part comes first, so a member of no folder keeps its
        // bare file name.
        member.name = std::string(header->path ? header->path : "") + (header->filename ? header->filename : "");
        member.method = header->compress_method;
        member.length = header->length;
        // Folder members carry no data to read.
        if (decodeData && std::strcmp(header->compress_method, LHA_COMPRESS_TYPE_DIR) != 0) {
            std::uint8_t buffer[4096];
            // Reads until lha_reader_read gives 0.
            for (std::size_t n; (n = lha_reader_read(reader.get(), buffer, sizeof buffer)) > 0;) {
                member.data.insert(member.data.end(), buffer, buffer + n);
            }
        }
        members.push_back(std::move(member));
    }
    return members;
}

}  // namespace velko::fuzz
