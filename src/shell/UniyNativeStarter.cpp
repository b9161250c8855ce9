/*
 * The parameters are stored before the load, ready for the next scene to read.
 */
#include "shell/UniyNativeStarter.h"

#include "shell/DatatAcrossScenes.h"

void UniyNativeStarter::OnFirstFrame() {
    DatatAcrossScenes::SetData2Hold("1234", "5678", "baseurl");
    GetEngine().LoadScene("screen1");
}
