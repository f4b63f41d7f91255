#pragma once
// Makes the capture and picture components available to object templates: "CreateQR" with
// "m_EncodeText" (string) and "m_QRCode" (the path of an object with a RawImage), and
// "DownImage" (no fields; it shows its pictures in the Image beside it).
namespace dh {

void RegisterCaptureComponents();

}  // namespace dh
