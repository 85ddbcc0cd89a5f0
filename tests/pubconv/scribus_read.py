# Run by Scribus (scribus -g -ns -py scribus_read.py PUBLICATION.sla REPORT): opens the publication with
# Scribus's own reader and writes, for each text frame of the first page, its name, its font and its text
# (paragraph ends written as \r), one line each, in name order.
import sys

import scribus

scribus.openDoc(sys.argv[1])
with open(sys.argv[2], "w", encoding="utf-8") as out:
    out.write("pages=%d\n" % scribus.pageCount())
    for name in sorted(scribus.getAllObjects()):
        if scribus.getObjectType(name) == "TextFrame":
            text = scribus.getAllText(name).replace("\r", "\\r")
            out.write("%s|%s|%s\n" % (name, scribus.getFont(name), text))
scribus.closeDoc()
