#ifndef KNOBFLIP_APP_STUD_REFERENCE_H
#define KNOBFLIP_APP_STUD_REFERENCE_H

class BRXLine;
class BRXModel;
class BRXModelLine;

/// LINE as a reference to a loaded sub-model, or null: when there is no line object (a geometry
/// line has none), when it is no model line, when its sub-file did not load, or when it is a later
/// piece of a long line that continues the text before it (whose text only looks like one).
BRXModelLine* loadedReference(BRXLine* line);

/// Whether MODEL is a stud whose logo shows mirrored: its file name (for a section of an MPD file, its
/// "0 FILE" name) ends in "stud.dat", or, with HOLLOWSTUDS, its last component (after the last '/' or
/// '\') is "stud2.dat", letter case as written.
bool isStud(BRXModel* model, bool hollowStuds);

#endif
