// A stand-in resource library for the tests: a French translation that lacks some texts and
// some colours, so the host's fall-backs show beside a library that is present.
#include "resources/KvResApi.h"

extern "C" {

int kvres_version(void) {
    return kKvResVersion;
}

const char* kvres_string(int id) {
    switch (id) {
    case 5001:
        return "Nuage de points";
    case 5002:
        return "Donn\xC3\xA9"
               "es";
    case 5203:
        return "Bulles";
    case 8077:
        return "Indice hors limites : %d, %d";
    case 8114:
        return "Passe %1% sur %2%";
    default:
        return nullptr;
    }
}

unsigned kvres_color(int key) {
    switch (key) {
    case KVRES_COLOR_FOREGROUND:
        return 0x112233u;
    case KVRES_COLOR_BACKGROUND:
        return 0xFEFDFCu;
    default:
        return kKvResNoColor;
    }
}
}
