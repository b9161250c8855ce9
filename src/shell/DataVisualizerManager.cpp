/*
 * The swap is one-way, and either object may be left unset.
 */
#include "shell/DataVisualizerManager.h"

void DataVisualizerManager::OnNoInternetConnection() {
    if (NoIntrnetMaessage) {
        NoIntrnetMaessage->SetActive(true);
    }
    if (DataMenues) {
        DataMenues->SetActive(false);
    }
}
