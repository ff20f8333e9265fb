// Paths as the backend writes them: split into words below a root, and joined.

// "/" until the backend's answer arrives at page load; every split and join reads it at call time.
let pathSeparator = '/'

export function setPathSeparator(separator: string) {
  pathSeparator = separator
}

export function getPathSeparator(): string {
  return pathSeparator
}

/** The words of entryPath below rootPath: the pathList of a directory query. */
export function splitRelativePath(rootPath?: string, entryPath?: string): string[] {
  return (entryPath ?? '')
    .slice((rootPath ?? '').length)
    .split(pathSeparator)
    .filter((word) => word !== '')
}

export function joinPath(parent: string | undefined, name: string): string {
  if (!parent) return name
  if (parent.endsWith(pathSeparator)) return parent + name
  return parent + pathSeparator + name
}

/**
 * Text cut after every path separator ("/" or "\\", whichever system the text came from), for a
 * view to offer a line break there: a long path then wraps between folder names, not inside one.
 */
export function piecesAfterSeparators(text: string): string[] {
  return text.split(/(?<=[/\\])/)
}
