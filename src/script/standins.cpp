// Stand-ins for the script engine's parts that are not built yet; each later
// part deletes its block here when it lands.
