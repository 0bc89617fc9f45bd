# Sourced by run_fuzz.sh and seed_coverage.sh: the seed folders of a target
# (name without _fuzz), one a line: fuzz/corpus/<name> and those docs/ name
# beside it.
seed_folders() {
  [ -d "fuzz/corpus/$1" ] && echo "fuzz/corpus/$1"
  case $1 in
    legacy_document) echo fuzz/corpus/legacy ;;
    studio3ds) [ -d /usr/share/assimp/models/3DS ] && echo /usr/share/assimp/models/3DS ;;
  esac
  return 0
}
