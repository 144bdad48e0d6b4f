// Run by globals.nut through Include, in the same VM.
counter += 10;
included <- "yes";
