#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "tools/Findings.h"
#include "tools/RecordChecks.h"
#include "tools/RegionFiles.h"

/// FISH.DAT, ANAT.DAT, TAX.DAT and CATCH.DAT, the lists of the form: each file's framing and
/// its records by their columns (numbers whose digits run into the next field, names that
/// begin before their column or run past NameWidth, duplicate numbers, numbers with which a
/// save is refused), then what one file's records name in another (a taxon's family, a
/// family's catching method). Each file is read once; its findings go to its own list.
class CatalogueChecks {
 public:
  /// The four files' findings, each of which also names its file's path.
  struct Files {
    FileFindings& taxa;
    FileFindings& bones;
    FileFindings& families;
    FileFindings& methods;
  };

  /// With WidthColumns::Skip (NameWidth known to be wrong) the columns after the names are not
  /// checked, so neither are the numbers that stand there.
  CatalogueChecks(Files files, const RegionFiles& region, std::ostream& progressOut,
                  WidthColumns columns);

  /// Checks the four files in that order, then what they name in each other.
  void Run();

  /// The taxon numbers of FISH.DAT, for the entries to be checked against; null when they
  /// cannot be trusted (the file was not read, its columns were not checked, or it holds a
  /// fault of its own, which is the one to mend first).
  const FirstLines* TrustedTaxa() const;
  /// The bone numbers of ANAT.DAT, as TrustedTaxa.
  const FirstLines* TrustedBones() const;

 private:
  // A record's number and the number it names in the next file.
  struct Numbered {
    std::int64_t line;
    std::int32_t number;
    std::int32_t reference;
  };

  // Each file's walk, and the checks of one of its records.
  void CheckTaxa();
  void CheckTaxon(const char* text, std::int64_t line);
  void CheckBones();
  void CheckBone(const char* text, std::int64_t line);
  void CheckFamilies();
  void CheckFamily(const char* text, std::int64_t line);
  void CheckMethods();
  void CheckMethod(const char* text, std::int64_t line);
  void CheckFamiliesOfTaxa();
  void CheckMethodsOfFamilies();

  const Files files_;
  const RegionFiles& region_;
  std::ostream& progressOut_;
  const bool widthColumns_;

  FirstLines taxonNumbers_, boneNumbers_, familyNumbers_, methodNumbers_;
  // The family of each taxon, the catching method of each family.
  std::vector<Numbered> taxa_, families_;
  bool taxaRead_ = false, bonesRead_ = false, familiesRead_ = false, methodsRead_ = false;
};
