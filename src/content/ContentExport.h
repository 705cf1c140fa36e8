#pragma once
// Exports of the level content for people and tools: the tables as JSON (`knitshop content
// --json`) and a contact sheet of every pattern as a PNG image.
#include <string>

#include <nlohmann/json.hpp>

/// One object whose keys are the table names of PatternManager, each holding its table: a pattern
/// as an array of rows of ints, a colour as [r,g,b,a] (0 to 1), a vector as [x,y,z], lists as arrays.
nlohmann::json ContentToJson();

/// Draws every normal, bonus and challenge pattern in its colours on one sheet, each labelled with
/// its index (normal "12", bonus "B3", challenge "C40"), and writes it as a PNG file.
bool WriteContactSheet(const std::string& pngPath, std::string* error);
