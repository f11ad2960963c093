# Self cost of each object in a callgrind output file, a line each: instructions, object.
# An object is named at its first mention, in an ob= or a cob= line
function named(s,    id) {
  if (!match(s, /^\([0-9]+\)/)) { name[s] = s; return s }
  id = substr(s, RSTART, RLENGTH)
  if (length(s) > RLENGTH) name[id] = substr(s, RLENGTH + 2)
  return id
}
/^ob=/ { current = named(substr($0, 4)); next }
/^cob=/ { named(substr($0, 5)); next }
/^calls=/ { skip = 1; next }
/^[0-9+*-]/ { if (skip) { skip = 0; next } self[current] += $2; next }
END { for (k in self) printf "%.0f %s\n", self[k], name[k] }  # %d is 32 bits in mawk
