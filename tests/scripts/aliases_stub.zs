^alias later {echo loaded later: $*}
