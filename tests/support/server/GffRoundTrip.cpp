/*
 * Sends a structure through a GFF writer and back through a separate reader, so what read sees can
 * only have come from the bytes. The callbacks run synchronously, and the objects they are given
 * are locals that die on return.
 */
#include "GffRoundTrip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qeltest {

void RoundTripGff(const char* fileType, const std::function<void(CResGFF&, CResStruct&)>& write,
                  const std::function<void(CResGFF&, CResStruct&)>& read) {
    CResGFF writer;
    CResStruct top;
    ASSERT_EQ(writer.CreateGFFFile(&top, fileType, "V2.0"), 1);
    write(writer, top);
    // A fatal failure inside write stops the trip here.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    ASSERT_EQ(writer.WriteGFFData(bytes, size), 1);
    CResGFF reader;
    ASSERT_EQ(reader.LoadGFFFromMemory(fileType, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    CResStruct readTop;
    ASSERT_EQ(reader.GetTopLevelStruct(&readTop), 1);
    read(reader, readTop);
}

}  // namespace qeltest
