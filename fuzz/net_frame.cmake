dh_fuzz_target(net_frame
  SOURCES fuzz/net_frame_fuzz.cpp session/NetFrame.cpp)
