-- Main.dll: the font database of the install folder. Names compare without case, as the lookups by name
-- expect; the unique keys are the ones whose duplicates the dialogs report (Jet error 3022).
CREATE TABLE FontCode (
  Font_Code_Id INTEGER NOT NULL PRIMARY KEY,
  Font_Code TEXT NOT NULL UNIQUE COLLATE NOCASE,
  FileType TEXT COLLATE NOCASE,
  OPType TEXT COLLATE NOCASE,
  DefaultFont TEXT COLLATE NOCASE
);
CREATE TABLE FontList (
  Font_Name TEXT NOT NULL COLLATE NOCASE,
  Nick_Name TEXT COLLATE NOCASE,
  Product_Name TEXT COLLATE NOCASE,
  Font_Code TEXT NOT NULL COLLATE NOCASE,
  UNIQUE (Font_Name, Font_Code)
);
CREATE INDEX FontList_Font_Code ON FontList (Font_Code);
CREATE TABLE Product (
  Product_Name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
  Vender_Name TEXT COLLATE NOCASE
);
CREATE TABLE Vender (
  Vender_Name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
  city TEXT COLLATE NOCASE
);
