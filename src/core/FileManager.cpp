/*
 * Defines the interface's virtual destructor out of line.
 */
#include "FileManager.h"

FileManager::~FileManager() = default;
