function OnMetaDataRead() { return { id = "broken" ; }
