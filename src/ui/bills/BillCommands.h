#pragma once

// Registers the commands of the bill windows that exist so far.
void RegisterBillCommands();
