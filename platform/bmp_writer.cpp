#include "platform/bmp_writer.h"

// TODO(machine): BMP writer.
void WriteBmp(const std::filesystem::path&, const uint8_t (&)[240][256],
              const std::array<uint32_t, 256>&) {}
