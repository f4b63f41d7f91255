dh_fuzz_target(byte_range
  SOURCES fuzz/byte_range_fuzz.cpp devserver/update/ByteRange.cpp)
