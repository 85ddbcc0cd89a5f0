// Engines of the first suchi-group families: swadeshpremier, swadeshpremierdevoe, Winkeybank, dvb and dvb30,
// dvbw, winkey and suchi40. Each engine runs right after the LoadPairTables of its direction, reads InputText and
// leaves its result in OutputBuffer; the font-to-suchi engines end with the suchi closing pass (all but
// Suchi40ToSuchi30).
#pragma once

#include "font_converter.h"

namespace glyphrecoder {

void SwadeshpremierToSuchi(FontConverter& fc);
void SwadeshpremierdevoeToSuchi(FontConverter& fc);
void WinkeybankToSuchi(FontConverter& fc);
// SuchiToSwadeshpremier and SuchiToWinkeybank are one engine; SuchiToSwadeshpremierdevoe is the same engine
// with the pass-through limit 32.
void SuchiToSwadeshpremier(FontConverter& fc);
void SuchiToWinkeybank(FontConverter& fc);
void SuchiToSwadeshpremierdevoe(FontConverter& fc);

// dvb and dvb30 share both engines; dvbw has its own pair.
void DvbToSuchi(FontConverter& fc);
void DvbwToSuchi(FontConverter& fc);
void SuchiToDvb(FontConverter& fc);  // ends with ReorderDvbMarks
void SuchiToDvbw(FontConverter& fc);
void ReorderDvbMarks(FontConverter& fc);

void WinkeyToSuchi30(FontConverter& fc);
void Suchi30ToWinkey(FontConverter& fc);

void Suchi40ToSuchi30(FontConverter& fc);
void Suchi30ToSuchi40(FontConverter& fc);  // ends with ReorderSuchi40Marks
void ReorderSuchi40Marks(FontConverter& fc);

}  // namespace glyphrecoder
