#pragma once

#include <cstdint>

namespace tvx::support {

// Little-endian fields of stored records (table slots, book and analysis files, level records):
// the layout is fixed whatever the machine, so records are read and written byte by byte.
template <typename Unsigned>
inline Unsigned ReadLittle(const uint8_t* at) {
    Unsigned value = 0;
    for (unsigned i = 0; i < sizeof(Unsigned); ++i)
        value = static_cast<Unsigned>(value | static_cast<Unsigned>(at[i]) << (8 * i));
    return value;
}

template <typename Unsigned>
inline void WriteLittle(uint8_t* at, Unsigned value) {
    for (unsigned i = 0; i < sizeof(Unsigned); ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint16_t ReadU16(const uint8_t* at) {
    return ReadLittle<uint16_t>(at);
}
inline uint32_t ReadU32(const uint8_t* at) {
    return ReadLittle<uint32_t>(at);
}
inline uint64_t ReadU64(const uint8_t* at) {
    return ReadLittle<uint64_t>(at);
}
inline void WriteU16(uint8_t* at, uint16_t value) {
    WriteLittle(at, value);
}
inline void WriteU32(uint8_t* at, uint32_t value) {
    WriteLittle(at, value);
}
inline void WriteU64(uint8_t* at, uint64_t value) {
    WriteLittle(at, value);
}

}  // namespace tvx::support
