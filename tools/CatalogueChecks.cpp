/*
 * Walks the taxon, bone, family and catching-method lists one after another, checks their records
 * by column and remembers the numbers met. The references between lists are looked up after all
 * four walks, because a taxon names a family and a family names a method from a file read later.
 * Run has to come before TrustedTaxa and TrustedBones, which give null until their file has been
 * read. What they return points into this object, so it must outlive that use.
 */
#include "tools/CatalogueChecks.h"

#include <string>

#include "refdata/Item.h"
#include "refdata/RegionFile.h"
#include "tools/FramingChecks.h"

namespace {

constexpr const char* kNameTooLong =
    "the name may be longer than NameWidth, or the columns shifted";

}  // namespace

// The findings lists, the region and the progress stream are held by reference, so they must
// outlive this object.
CatalogueChecks::CatalogueChecks(Files files, const RegionFiles& region, std::ostream& progressOut,
                                 WidthColumns columns)
    : files_(files),
      region_(region),
      progressOut_(progressOut),
      widthColumns_(columns == WidthColumns::Check) {}

void CatalogueChecks::Run() {
  CheckTaxa();
  CheckBones();
  CheckFamilies();
  CheckMethods();
  CheckFamiliesOfTaxa();
  CheckMethodsOfFamilies();
}

// Clean is asked at the time of the call, so after Run it also reflects what CheckFamiliesOfTaxa
// reported against the taxon file.
const FirstLines* CatalogueChecks::TrustedTaxa() const {
  return taxaRead_ && widthColumns_ && files_.taxa.Clean() ? &taxonNumbers_ : nullptr;
}

// A bone's number stands before its name, so a wrong NameWidth does not put it in doubt and
// widthColumns_ plays no part here.
const FirstLines* CatalogueChecks::TrustedBones() const {
  return bonesRead_ && files_.bones.Clean() ? &boneNumbers_ : nullptr;
}

void CatalogueChecks::CheckTaxa() {
  static const FramedFile::Kind kind{RegionFile::Taxa, "the taxon list stays empty"};
  // The walk is made even when the columns past the name are skipped, so the file's framing is
  // still checked. The records are then passed over, and both taxonNumbers_ and taxa_ stay empty.
  taxaRead_ = WalkRecords(kind, files_.taxa, region_, progressOut_,
                          [&](const char* text, const std::string&, std::int64_t line) {
                            if (widthColumns_) CheckTaxon(text, line);
                          });
}

void CatalogueChecks::CheckTaxon(const char* text, std::int64_t line) {
  const std::int32_t width = region_.NameWidth();
  Fish fish;
  fish.Parse(text, width);
  RecordChecks check(files_.taxa, fish, line);
  check.UnreadColumn(width, kNameTooLong);
  check.NumberField(width + kFirstNumberPastName, width + kSecondNumberPastName, "taxon number",
                    "family number");
  if (fish.Number() <= 0) {
    files_.taxa.Fault(line, "the taxon number is " + std::to_string(fish.Number()) +
                                ": a save with this taxon is refused with \"No fish eh?\"");
  }
  // This call is also what fills taxonNumbers_, the list TrustedTaxa hands out.
  check.Unique(taxonNumbers_, fish.Number(), "taxon number");
  // A record with a duplicate number is kept as well, so the family named on each line is looked
  // up for itself.
  taxa_.push_back({line, fish.Number(), fish.FamilyNumber()});
}

void CatalogueChecks::CheckBones() {
  static const FramedFile::Kind kind{RegionFile::Bones, "the bone list stays empty"};
  bonesRead_ = WalkRecords(
      kind, files_.bones, region_, progressOut_,
      [&](const char* text, const std::string&, std::int64_t line) { CheckBone(text, line); });
}

void CatalogueChecks::CheckBone(const char* text, std::int64_t line) {
  Bone bone;
  bone.Parse(text, region_.NameWidth());
  RecordChecks check(files_.bones, bone, line);
  // The number field runs from column 0 up to the name, so the name width is not needed to find
  // it.
  check.NumberField(0, Bone::kNameColumn, "bone number", "element name");
  check.NameColumn(Bone::kNameColumn, "element name");
  if (bone.Number() <= 0) {
    files_.bones.Fault(line, "the bone number is " + std::to_string(bone.Number()) +
                                 ": a save with this bone is refused with \"Please select a "
                                 "nice juicy bone\"");
  }
  check.Unique(boneNumbers_, bone.Number(), "bone number");
}

void CatalogueChecks::CheckFamilies() {
  static const FramedFile::Kind kind{RegionFile::Families, "no family is ever shown"};
  familiesRead_ = WalkRecords(kind, files_.families, region_, progressOut_,
                              [&](const char* text, const std::string&, std::int64_t line) {
                                if (widthColumns_) CheckFamily(text, line);
                              });
}

void CatalogueChecks::CheckFamily(const char* text, std::int64_t line) {
  const std::int32_t width = region_.NameWidth();
  Family family;
  family.Parse(text, width);
  RecordChecks check(files_.families, family, line);
  check.UnreadColumn(width, kNameTooLong);
  check.NumberField(width + kFirstNumberPastName, width + kSecondNumberPastName, "family number",
                    "catching-method number");
  check.Unique(familyNumbers_, family.Number(), "family number");
  // The family's method number is kept with its line, because the method list has not been read
  // yet at this point.
  families_.push_back({line, family.Number(), family.CatchMethodNumber()});
}

void CatalogueChecks::CheckMethods() {
  static const FramedFile::Kind kind{RegionFile::Methods, "no catching method is ever shown"};
  methodsRead_ = WalkRecords(kind, files_.methods, region_, progressOut_,
                             [&](const char* text, const std::string&, std::int64_t line) {
                               if (widthColumns_) CheckMethod(text, line);
                             });
}

void CatalogueChecks::CheckMethod(const char* text, std::int64_t line) {
  const std::int32_t width = region_.NameWidth();
  CatchMethod method;
  method.Parse(text, width);
  RecordChecks check(files_.methods, method, line);
  check.UnreadColumn(width, kNameTooLong);
  // A method names nothing further, so its number is all that is kept, for CheckMethodsOfFamilies
  // to look up.
  check.Unique(methodNumbers_, method.Number(), "catching-method number");
}

// A reference is only checked when the file it points into was read and lists something.
void CatalogueChecks::CheckFamiliesOfTaxa() {
  // Without this test an unreadable or empty family list would bring one fault for each taxon, all
  // from a single cause.
  if (!familiesRead_ || familyNumbers_.empty()) return;
  for (const Numbered& taxon : taxa_) {
    // A taxon 12 that names family 7 passes when some line of the family list has number 7.
    // Otherwise the fault goes to the taxon's line, where the reference stands.
    if (familyNumbers_.count(taxon.reference) != 0) continue;
    files_.taxa.Fault(taxon.line, "family number " + std::to_string(taxon.reference) +
                                      " of taxon " + std::to_string(taxon.number) + " is not in " +
                                      files_.families.Path() + ": the form shows no family for it");
  }
}

void CatalogueChecks::CheckMethodsOfFamilies() {
  // The same guard one step further on: an unread or empty method list would otherwise put a fault
  // on each family.
  if (!methodsRead_ || methodNumbers_.empty()) return;
  for (const Numbered& family : families_) {
    if (methodNumbers_.count(family.reference) != 0) continue;
    files_.families.Fault(
        family.line, "catching-method number " + std::to_string(family.reference) + " of family " +
                         std::to_string(family.number) + " is not in " + files_.methods.Path() +
                         ": the form shows no catching method for it");
  }
}
