# Qt's GUI module looks for XKB, which it can go without, each time a folder
# finds Qt where Qt's targets are not known yet, and says each time that XKB
# is missing. Qt is found here once for the whole tree: the folders below
# know its targets, and their own finds do not look again.
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui)
