// Engine.IO / Socket.IO frames off the wire: decoding never fails hard, and an event decodes to what it encodes to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/socketio/EngineIoCodec.h"

using namespace eng;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view frame(reinterpret_cast<const char*>(data), size);
    EioPacket p = EngineIoCodec::decode(frame);
    (void)EngineIoCodec::kind_name(p.kind);
    if (p.kind != EioPacket::Kind::Event || p.nsp != "/")
        return 0;
    const std::string again = EngineIoCodec::encode_event(p.name, p.data.tree());
    EioPacket q = EngineIoCodec::decode(again);
    if (q.kind != EioPacket::Kind::Event || q.name != p.name || q.data.tree() != p.data.tree())
        std::abort(); // an event the codec cannot carry through unchanged
    return 0;
}
