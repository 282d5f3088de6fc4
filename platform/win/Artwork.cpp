/*
 * Ties the program's picture numbers to images compiled in as Qt resources, and builds the window
 * icon from three files.
 */
#include "platform/win/Artwork.h"

#include "platform/win/ResourceRegistry.h"

void win::RegisterProgramArtwork()
{
    CResourceRegistry::RegisterBitmap(nullptr, IDB_TOOLBAR_IMAGE, QStringLiteral(":/brindo/art/bitmap135.bmp"));
    CResourceRegistry::RegisterBitmap(nullptr, IDB_TREE_IMAGES, QStringLiteral(":/brindo/art/bitmap139.bmp"));
    CResourceRegistry::RegisterBitmap(nullptr, IDR_PROGRAM_ICON, QStringLiteral(":/brindo/art/brindo.png"));
}

QIcon win::ProgramIcon()
{
    QIcon icon;
    // QIcon keeps the files side by side and picks by the size asked for.
    for (const char* name : { ":/brindo/art/brindo16.png", ":/brindo/art/brindo.png", ":/brindo/art/brindo48.png" })
        icon.addFile(QString::fromLatin1(name));
    return icon;
}
