// Pictures from downloaded bytes, decoded by whoever asked for them.
//
//   auto request = http.Get(flagUrl);
//   co_await request;
//   platform::Result<TexturePtr> flag = DecodeDownloadedPicture(request->Url(), request->Text(),
//   256, 256);
//
// The picture is kept no larger than the fit box (0: no bound on that side) and counted in the
// picture memory; one URL at one fit box is one decoded picture, shared while any holder keeps
// it. A body that is not a usable PNG or JPEG fails with the decoder's reason.
#pragma once

#include <string>
#include <string_view>

#include "platform/render/ImageCodec.h"

platform::Result<TexturePtr> DecodeDownloadedPicture(const std::string& url, std::string_view body,
                                                     int fitWidth, int fitHeight);
