#pragma once
// Every change command class, for the code that reads, writes, lists or runs
// change files as a whole. Each family of commands has its file pair in
// changes/commands/: the classes in the header, their line formats,
// descriptions and effects in the .cpp; the kinds and keywords are in
// changes/commands/CommandTable.

#include "changes/commands/Bookshelf.h"
#include "changes/commands/Category.h"
#include "changes/commands/CommandBase.h"
#include "changes/commands/CommandTable.h"
#include "changes/commands/Comment.h"
#include "changes/commands/Entry.h"
#include "changes/commands/File.h"
#include "changes/commands/Identity.h"
#include "changes/commands/Link.h"
#include "changes/commands/Search.h"
#include "changes/commands/SearchIndex.h"
