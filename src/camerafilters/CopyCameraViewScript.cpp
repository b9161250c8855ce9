/*
 * The fitters are looked up once, on the first frame, and the mode is copied then; later frames
 * repeat the ratio, scale and rotation.
 */
#include "camerafilters/CopyCameraViewScript.h"

void CopyCameraViewScript::OnFirstFrame() {
    if (OriginalCamView) {
        originalFitter = OriginalCamView->Get<AspectRatioFitter>();
        originalRaw = OriginalCamView->Get<RawImageElement>();
    }
    copyingFitter = Object().Get<AspectRatioFitter>();
    copyingRaw = Object().Get<RawImageElement>();
    if (copyingFitter && originalFitter) {
        copyingFitter->mode = originalFitter->mode;
    }
}

void CopyCameraViewScript::OnFrame() {
    // Without a fitter on both sides the ratio stays as it is, while scale and rotation still
    // follow.
    if (copyingFitter && originalFitter) {
        copyingFitter->aspectRatio = originalFitter->aspectRatio;
    }
    if (OriginalCamView) {
        Object().localScale = OriginalCamView->localScale;
        Object().localRotation = OriginalCamView->localRotation;
    }
}
