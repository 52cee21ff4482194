// The script side of the application-information table.
#pragma once

// Script commands' work: copy an entry into registers from `destination`
// (at most `cells` registers), or store registers from `source` into it.
void GetAppInfo(int destination, int cells, int key);
void SetAppInfo(int key, int source);
