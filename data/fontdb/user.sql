-- User.dll: the user's own font lists, seeded into the per-user "Karvelo Shared" folder. Its FontCode,
-- Product and Vender start as copies of Main.dll's and become links to them on the wizard's first run.
CREATE TABLE EnglishList (
  Font_Name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
  Font_Code_Id INTEGER
);
CREATE TABLE UserList (
  Font_Name TEXT NOT NULL COLLATE NOCASE,
  Product_Name TEXT COLLATE NOCASE,
  Font_Code TEXT COLLATE NOCASE
);
CREATE INDEX UserList_Font_Name ON UserList (Font_Name);
