// The treemap's colours: by file kind, or by change.

import type { ExplorerEntry } from '../model/entry'
import { sizeChangeOf } from '../model/sort-tree'
import type { TreemapNode } from './treemap-layout'

export type Rgb = readonly [number, number, number]

export type FileKind = 'image' | 'video' | 'audio' | 'archive' | 'document' | 'code' | 'binary' | 'database' | 'other'

const extensionsByKind: Record<Exclude<FileKind, 'other'>, string[]> = {
  image: ['jpg', 'jpeg', 'png', 'gif', 'bmp', 'webp', 'svg', 'tif', 'tiff', 'heic', 'ico', 'raw', 'cr2', 'nef', 'psd'],
  video: ['mp4', 'mkv', 'avi', 'mov', 'wmv', 'webm', 'm4v', 'flv', 'mpg', 'mpeg', 'ts'],
  audio: ['mp3', 'flac', 'wav', 'ogg', 'm4a', 'aac', 'opus', 'wma'],
  archive: ['zip', 'tar', 'gz', 'tgz', 'bz2', 'xz', 'zst', '7z', 'rar', 'iso', 'dmg', 'deb', 'rpm', 'img', 'cab', 'msi'],
  document: ['pdf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'odt', 'ods', 'odp', 'txt', 'md', 'rtf', 'csv', 'epub', 'log'],
  code: [
    'c', 'cc', 'cpp', 'h', 'hpp', 'js', 'mjs', 'tsx', 'jsx', 'py', 'rs', 'go', 'java', 'kt', 'rb', 'php', 'cs',
    'swift', 'json', 'xml', 'yaml', 'yml', 'toml', 'html', 'css', 'sh', 'sql',
  ],
  binary: ['so', 'a', 'o', 'dll', 'exe', 'bin', 'dylib', 'class', 'jar', 'pyc', 'wasm', 'lib', 'sys'],
  database: ['db', 'sqlite', 'sqlite3', 'mdb', 'ldb', 'pack', 'idx'],
}

const kindByExtension = new Map<string, FileKind>(
  Object.entries(extensionsByKind).flatMap(([kind, extensions]) => extensions.map((ext) => [ext, kind as FileKind])),
)

/** A file's kind from its extension (case-insensitive); a name without one, or a folder, is "other". */
export function fileKindOf(name: string): FileKind {
  const dot = name.lastIndexOf('.')
  // A leading dot marks a hidden file, not an extension.
  if (dot <= 0 || dot === name.length - 1) return 'other'
  return kindByExtension.get(name.slice(dot + 1).toLowerCase()) ?? 'other'
}

/** Kind colours: the Okabe–Ito set, told apart with the common colour vision deficiencies. */
export const fileKindColours: Record<FileKind, Rgb> = {
  image: [230, 159, 0],
  video: [213, 94, 0],
  audio: [204, 121, 167],
  archive: [240, 228, 66],
  document: [86, 180, 233],
  code: [0, 158, 115],
  binary: [0, 114, 178],
  database: [170, 140, 110],
  other: [140, 140, 140],
}

export const fileKindLabels: Record<FileKind, string> = {
  image: 'Images',
  video: 'Video',
  audio: 'Audio',
  archive: 'Archives',
  document: 'Documents',
  code: 'Code',
  binary: 'Programs',
  database: 'Data',
  other: 'Other',
}

/** Behind all tiles: the gaps between tiles show it. */
export const backgroundColour: Rgb = [24, 22, 20]

/** The face of a folder tile behind its children, and of a folder without children shown. */
export const folderColour: Rgb = [68, 64, 60]

// A red–blue diverging scale stays readable with red–green colour blindness.
export const unchangedColour: Rgb = [96, 96, 104]
export const grownColour: Rgb = [214, 72, 58]
export const shrunkColour: Rgb = [52, 136, 206]

export type ChangeMark = 'new' | 'deleted' | undefined

function mix(from: Rgb, to: Rgb, t: number): Rgb {
  return [0, 1, 2].map((i) => Math.round(from[i] + (to[i] - from[i]) * t)) as unknown as Rgb
}

/**
 * A point on the diverging scale for a change, relative to the largest change in view. The
 * square root spreads small changes out: a linear scale would leave all but the biggest grey.
 */
export function changeColour(change: number, largestChange: number): Rgb {
  if (change === 0 || largestChange <= 0) return unchangedColour
  const t = Math.sqrt(Math.min(1, Math.abs(change) / largestChange))
  // Every change, however small, is told apart from none.
  const visible = 0.2 + 0.8 * t
  return mix(unchangedColour, change > 0 ? grownColour : shrunkColour, visible)
}

/** Size change of a node as the table shows it (a deleted entry lost its whole stored size). */
export function changeOf(node: TreemapNode): number {
  // Only the size and the comparison record are read.
  return sizeChangeOf(node as ExplorerEntry)
}

/** New and deleted entries also carry a pattern, so that colour is never the only sign. */
export function changeMarkOf(node: TreemapNode): ChangeMark {
  if (node.diff?.new_flag) return 'new'
  if (node.diff?.deleted_flag) return 'deleted'
  return undefined
}

/** Behind a folder's children: its face, darkened most of the way to the background. */
export function wellOf(face: Rgb): Rgb {
  return mix(face, backgroundColour, 0.7)
}

export function css(rgb: Rgb, alpha = 1): string {
  return alpha === 1 ? `rgb(${rgb.join(' ')})` : `rgb(${rgb.join(' ')} / ${alpha})`
}

/** Dark text on light faces, light text on dark ones. */
export function labelColour(face: Rgb): string {
  const luminance = 0.2126 * face[0] + 0.7152 * face[1] + 0.0722 * face[2]
  return luminance > 150 ? 'rgb(20 20 20)' : 'rgb(245 245 245)'
}
