// Runs once in the framework's script machine when the game starts. The game sets itself up in C++;
// this is the place for start-up script settings of a build.
