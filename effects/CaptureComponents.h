#pragma once
// Makes the capture and picture components available to object templates (objects as paths
// inside the template): "CreateQR" with "m_EncodeText" (string) and "m_QRCode" (an object with
// a RawImage); "DownImage" (no fields; it shows its pictures in the Image beside it);
// "CapturePng" with "captureCamera" (an object with a Camera), "captureRectTrans" (an object)
// and "_isReverseY"; "CaptureTextureToMesh"
// with those and "EventParentName" (string) and "CaptureObjs" (a list of objects);
// "CaptureTextureToMeshCtrl" with "m_captureTextureToMesh" (an object with one).
namespace dh {

void RegisterCaptureComponents();

}  // namespace dh
