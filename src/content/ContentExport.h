#pragma once
// Exports of the level content for people and tools: the tables as JSON (`knitshop content
// --json`) and a contact sheet of every pattern as a PNG image.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

/// One object whose keys are the table names of PatternManager, each holding its table: a pattern
/// as an array of rows of ints, a colour as [r,g,b,a] (0 to 1), a vector as [x,y,z], lists as arrays.
nlohmann::json ContentToJson();

/// The contact sheet: every normal, bonus and challenge pattern in its colours, each labelled with
/// its index (normal "12", bonus "B3", challenge "C40"). With symbols, every stitch is drawn larger
/// and carries its colour's colour-assist symbol in its ink, as the game draws it with the mode on.
struct ContactSheet {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // rows top to bottom, 4 bytes a pixel

    /// Where a pattern's stitch lies: the top-left pixel and the side of its square. Slots count the
    /// normal items first, then the bonus and the challenge patterns.
    struct Box {
        int x, y, size;
    };
    static Box StitchBox(int slot, int row, int column, bool symbols);
};
ContactSheet DrawContactSheet(bool symbols);

/// Draws the contact sheet and writes it as a PNG file.
bool WriteContactSheet(const std::string& pngPath, std::string* error, bool symbols = false);
